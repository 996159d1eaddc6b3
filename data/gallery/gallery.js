// The gallery's filters, its order and the before-and-after sliders. The page reads
// well without it: every card in list order, both pictures of a change shown whole.
(function () {
    'use strict';
    const list = document.getElementById('cards');
    const cards = Array.from(list.children);
    const nothing = document.getElementById('nothing');
    let filter = 'all';
    let alikeFirst = false;
    const opened = new Set();

    function matches(card) {
        return filter === 'all' || card.dataset.status.split(' ').includes(filter);
    }

    // Layouts first: one card for each group of pages alike, groups in the order they
    // begin, then the pages without a picture; a group's other pages open on request.
    function order() {
        if (!alikeFirst) {
            return cards;
        }
        const rank = (card) => (card.dataset.group === undefined ? Infinity : Number(card.dataset.group));
        return cards.slice().sort((a, b) => rank(a) - rank(b) || Number(a.dataset.n) - Number(b.dataset.n));
    }

    function update() {
        const sorted = order();
        sorted.forEach((card) => list.appendChild(card));
        const members = new Map();
        sorted.filter(matches).forEach((card) => {
            const group = card.dataset.group;
            if (group !== undefined) {
                members.set(group, (members.get(group) || 0) + 1);
            }
        });
        const led = new Set();
        let shown = 0;
        sorted.forEach((card) => {
            const group = card.dataset.group;
            let visible = matches(card);
            let leads = false;
            if (visible && alikeFirst && group !== undefined) {
                leads = !led.has(group);
                led.add(group);
                visible = leads || opened.has(group);
            }
            card.hidden = !visible;
            shown += visible ? 1 : 0;
            const alike = card.querySelector('.alike');
            if (alike) {
                const others = (members.get(group) || 1) - 1;
                alike.hidden = !(leads && others > 0);
                alike.textContent = opened.has(group) ? 'Fold the ' + others + ' alike'
                                                      : 'Show ' + others + ' more alike';
            }
        });
        nothing.hidden = shown > 0;
        document.querySelectorAll('[data-filter]').forEach((button) => {
            button.setAttribute('aria-pressed', String(button.dataset.filter === filter));
        });
        document.querySelectorAll('[data-order]').forEach((button) => {
            button.setAttribute('aria-pressed', String((button.dataset.order === 'alike') === alikeFirst));
        });
    }

    document.querySelectorAll('[data-filter]').forEach((button) => {
        button.addEventListener('click', () => {
            filter = button.dataset.filter;
            update();
        });
    });
    document.querySelectorAll('[data-order]').forEach((button) => {
        button.addEventListener('click', () => {
            alikeFirst = button.dataset.order === 'alike';
            update();
        });
    });
    cards.forEach((card) => {
        const alike = card.querySelector('.alike');
        if (alike) {
            alike.addEventListener('click', () => {
                const group = card.dataset.group;
                if (opened.has(group)) {
                    opened.delete(group);
                } else {
                    opened.add(group);
                }
                update();
            });
        }
    });

    // The slider uncovers the earlier picture from the left as it moves towards "Before".
    document.querySelectorAll('.slider').forEach((slider) => {
        const range = slider.querySelector('input');
        const before = slider.querySelector('.before');
        const show = () => {
            before.style.clipPath = 'inset(0 ' + (100 - Number(range.value)) + '% 0 0)';
        };
        range.addEventListener('input', show);
        show();
    });
    update();
})();
