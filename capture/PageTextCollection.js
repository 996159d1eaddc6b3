// The page's words, links and headings for the searchable PDF, as the JSON that
// ParsePageTextJson reads: a function of (maxWords, budget, findArea), run in our own
// world. The page, or the scroll area that findArea returns, is looked at from its top
// left corner, where a sticky box sits in its flow and a fixed one at the top of the
// view, then scrolled back to where it was. In a scroll area the boxes are placed on
// its content, and what lies outside is left out.
((maxWords, budget, findArea) => {
  const started = performance.now();
  const round = v => Math.round(v * 100) / 100;
  const page = document.scrollingElement || document.documentElement;
  const area = findArea ? findArea() : null;
  const scrolled = area || window;
  const left = area ? area.scrollLeft : scrollX, top = area ? area.scrollTop : scrollY;
  scrolled.scrollTo({left: 0, top: 0, behavior: 'instant'});
  const view = page.clientHeight;
  const hangsLow = Math.max(0, page.scrollHeight - view);
  const out = {title: document.title, words: [], links: [], headings: []};
  // A select's options are taken as the one it shows (see addControl), not as text.
  const skipped = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TEXTAREA', 'OPTION', 'OPTGROUP', 'HEAD']);
  const rtl = /[\p{sc=Arabic}\p{sc=Hebrew}\p{sc=Syriac}\p{sc=Thaana}\p{sc=Nko}]/u;
  const cjk = /[\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}]/u;
  const invisibleChars = /[\u00AD\u200B-\u200F\u2060\uFEFF]/g;
  const segmenter = typeof Intl.Segmenter === 'function' ? new Intl.Segmenter('ja', {granularity: 'word'}) : null;
  let wordsStopped = false;

  // Where an element's boxes land on the picture and what of it can be seen there:
  // shift (added to view coordinates), clip (a box in picture coordinates or null),
  // hidden. Worked out once per element from its parent's.
  const placing = new Map();
  const holdsFixed = s => s.transform !== 'none' || s.perspective !== 'none' || s.filter !== 'none' ||
      (s.backdropFilter && s.backdropFilter !== 'none') || /paint|layout|strict|content/.test(s.contain) ||
      /transform|perspective|filter/.test(s.willChange);
  // The box a node is drawn in: a slotted node's slot, a shadow root's host.
  const drawnIn = node => node.assignedSlot || node.parentElement || (node.parentNode && node.parentNode.host) || null;
  const place = (element, frame) => {
    if (!element || element === frame.top) return frame;
    let known = placing.get(element);
    if (known) return known;
    const parent = place(drawnIn(element), frame);
    const style = getComputedStyle(element);
    // Visibility is inherited and a child may show itself again; a transparent box hides all it holds.
    const faded = parent.faded || style.opacity === '0';
    known = {dx: parent.dx, dy: parent.dy, clip: parent.clip, faded, hidden: faded || style.visibility !== 'visible',
             holdsFixed: parent.holdsFixed || holdsFixed(style)};
    // A fixed box inside one that makes itself its containing block moves with it.
    if (style.position === 'fixed' && frame.view && !parent.holdsFixed) {
      const r = element.getBoundingClientRect();
      const atBottom = !(r.top <= 0 && r.bottom >= view) && r.top + r.height / 2 > view / 2;
      known.dy = frame.dy + (atBottom ? hangsLow : 0);
      known.clip = frame.clip;
    }
    if (style.overflowX !== 'visible' || style.overflowY !== 'visible') {
      const r = element.getBoundingClientRect();
      known.clip = meet(known.clip, {x1: r.left + element.clientLeft + known.dx, y1: r.top + element.clientTop + known.dy,
                                     x2: r.left + element.clientLeft + element.clientWidth + known.dx,
                                     y2: r.top + element.clientTop + element.clientHeight + known.dy});
    }
    placing.set(element, known);
    return known;
  };
  const meet = (a, b) => !a ? b : !b ? a :
      {x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1), x2: Math.min(a.x2, b.x2), y2: Math.min(a.y2, b.y2)};
  // The rectangle on the picture, cut to what can be seen, or null.
  const onPicture = (rect, where) => {
    if (rect.width <= 0 || rect.height <= 0) return null;
    const box = {x1: rect.left + where.dx, y1: rect.top + where.dy, x2: rect.right + where.dx, y2: rect.bottom + where.dy};
    const seen = meet(where.clip, box);
    return seen.x2 - seen.x1 < 0.5 || seen.y2 - seen.y1 < 0.5 ? null : seen;
  };
  const boxOf = b => [round(b.x1), round(b.y1), round(b.x2 - b.x1), round(b.y2 - b.y1)];
  const visualOrder = text => (text.match(/\P{M}\p{M}*/gu) || []).reverse().join('');

  const pushWord = (text, b, backwards) =>
      out.words.push([text, round(b.x1), round(b.y1), round(b.x2 - b.x1), round(b.y2 - b.y1), backwards]);

  const range = document.createRange();
  const addWord = (text, rect, where) => {
    const box = onPicture(rect, where);
    if (!box) return;
    text = text.replace(invisibleChars, '');
    if (!text) return;
    const backwards = rtl.test(text);
    pushWord(backwards ? visualOrder(text) : text, box, backwards);
  };
  const lineRects = r => Array.from(r).filter(rect => rect.width > 0 && rect.height > 0);
  // A run of one text node, [start, end): one word per line it lands on.
  const addRun = (node, start, end, where) => {
    const text = node.data;
    range.setStart(node, start);
    range.setEnd(node, end);
    const rects = lineRects(range.getClientRects());
    if (rects.length === 0) return;
    if (rects.length === 1) return addWord(text.slice(start, end), rects[0], where);
    // Broken over lines (or over directions): character by character into line pieces.
    let pieceStart = start, piece = null;
    for (let at = start; at < end;) {
      const next = at + (text.codePointAt(at) > 0xFFFF ? 2 : 1);
      range.setStart(node, at);
      range.setEnd(node, next);
      const rect = lineRects(range.getClientRects())[0];
      if (rect) {
        if (piece && Math.abs(rect.top - piece.top) < rect.height / 2 && rect.left >= piece.left - 0.5) {
          piece = {left: piece.left, top: Math.min(piece.top, rect.top), right: Math.max(piece.right, rect.right),
                   bottom: Math.max(piece.bottom, rect.bottom)};
        } else {
          if (piece) addPiece(node, pieceStart, at, piece, where);
          piece = {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom};
          pieceStart = at;
        }
      }
      at = next;
    }
    if (piece) addPiece(node, pieceStart, end, piece, where);
  };
  const addPiece = (node, start, end, p, where) =>
      addWord(node.data.slice(start, end), {left: p.left, top: p.top, right: p.right, bottom: p.bottom,
                                            width: p.right - p.left, height: p.bottom - p.top}, where);
  // Asking the engine for a box is dear on a long page, so a plain run of words is asked
  // for one box per line: the words are shared out over the lines by the widths a canvas
  // measures in the same font, each line's share is checked by one box, and the words are
  // laid out within it. Anything else, or a check that fails, is asked word by word.
  // An HTML canvas even in an SVG or XML document; without one, every word is asked for.
  const canvas = document.createElementNS('http://www.w3.org/1999/xhtml', 'canvas');
  const measure = canvas.getContext ? canvas.getContext('2d') : null;
  const measured = new Map();  // font -> (text -> width)
  let measureFont = '';
  const widthOf = (font, text) => {
    let known = measured.get(font);
    if (!known) measured.set(font, known = new Map());
    let width = known.get(text);
    if (width === undefined) {
      if (measureFont !== font) measure.font = measureFont = font;
      known.set(text, width = measure.measureText(text).width);
    }
    return width;
  };
  const canvasFont = s => `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
  const fonts = new Map();  // element -> its canvas font, or null when its words cannot be measured apart
  const plainFont = element => {
    let font = fonts.get(element);
    if (font !== undefined) return font;
    const s = getComputedStyle(element);
    const plain = s.letterSpacing === 'normal' && (s.wordSpacing === '0px' || s.wordSpacing === 'normal') &&
        s.textTransform === 'none' && !/pre|break/.test(s.whiteSpace) && s.writingMode === 'horizontal-tb' &&
        (s.fontVariantCaps || 'normal') === 'normal';
    font = plain ? canvasFont(s) : null;
    fonts.set(element, font);
    return font;
  };
  // Text whose gaps are not one collapsed space, or whose words the canvas may measure
  // otherwise than the page draws them.
  const unlikeCanvas = /[^\S \t\n\r\f]|[\u00AD\u200B-\u200F\u2060\uFEFF]/;
  // One box per line: the engine may hand a line's text over in pieces side by side.
  const lineBoxes = (node, start, end) => {
    range.setStart(node, start);
    range.setEnd(node, end);
    const boxes = [];
    for (const rect of lineRects(range.getClientRects())) {
      const line = boxes[boxes.length - 1];
      if (line && Math.abs(rect.top - line.top) <= 0.5 && Math.abs(rect.bottom - line.bottom) <= 0.5 &&
          rect.left >= line.right - 0.5) {
        line.right = rect.right;
        line.width = line.right - line.left;
      } else {
        boxes.push({left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width,
                    height: rect.height});
      }
    }
    return boxes;
  };
  // Adds the node's words line by line and returns true, or returns false having added nothing.
  const addPlainText = (node, where) => {
    const font = plainFont(node.parentElement);
    const text = node.data;
    if (!measure || !font || unlikeCanvas.test(text) || rtl.test(text) || cjk.test(text)) return false;
    // The words, where each starts in the text, and how wide the canvas draws each.
    const words = [], starts = [], wordWidths = [];
    let at = 0;
    for (const word of text.split(/\s+/)) {
      if (!word) continue;
      at = text.indexOf(word, at);
      words.push(word);
      starts.push(at);
      wordWidths.push(widthOf(font, word));
      at += word.length;
    }
    if (words.length === 0) return true;
    if (out.words.length + words.length > maxWords) return false;
    const endOf = k => starts[k] + words[k].length;
    const lines = lineBoxes(node, starts[0], endOf(words.length - 1));
    if (lines.length === 0) return true;
    for (let i = 1; i < lines.length; i++) if (lines[i].top <= lines[i - 1].top + 0.5) return false;
    const space = widthOf(font, ' ');
    const shares = [];
    let first = 0;
    for (let i = 0; i < lines.length; i++) {
      let end = first + 1, natural = wordWidths[first];
      const last = i === lines.length - 1;
      while (end < words.length && (last || natural + space + wordWidths[end] <= lines[i].width + 1)) {
        natural += space + wordWidths[end++];
      }
      // One line holds every word, and its box is the one already asked for.
      const seen = lines.length === 1 ? lines : lineBoxes(node, starts[first], endOf(end - 1));
      if (seen.length !== 1 || Math.abs(seen[0].top - lines[i].top) > 0.5) return false;
      shares.push({first, end, natural, box: seen[0]});
      first = end;
      if (first === words.length && !last) return false;
    }
    for (const {first, end, natural, box} of shares) {
      // Justified lines widen the gaps; otherwise what the canvas measured is scaled to the line.
      const gaps = end - first - 1, extra = box.width - natural;
      const scale = extra >= 0 && gaps > 0 ? 1 : box.width / natural;
      const gap = space * scale + (extra >= 0 && gaps > 0 ? extra / gaps : 0);
      let x = box.left;
      for (let k = first; k < end; k++) {
        const width = wordWidths[k] * scale;
        // Not through addWord: the text was checked once for the whole node.
        const seen = onPicture({left: x, top: box.top, right: x + width, bottom: box.bottom, width, height: box.height},
                               where);
        if (seen) pushWord(words[k], seen, false);
        x += width + gap;
      }
    }
    return true;
  };
  // What a one-line form control shows: its value or else its placeholder (never a
  // password's), or the option a drop-down list shows.
  const shownText = control => {
    if (control.tagName.toUpperCase() === 'SELECT') {
      const option = control.multiple || control.size > 1 ? null : control.selectedOptions[0];
      return option ? option.label : '';
    }
    const type = (control.type || 'text').toLowerCase();
    if (!/^(text|search|email|url|tel|number|submit|button|reset)$/.test(type)) return '';
    return control.value || control.placeholder || '';
  };
  // Its words laid out by the canvas in its content box, as its text-align places them.
  const addControl = (control, where) => {
    const words = shownText(control).split(/\s+/).filter(w => w);
    if (!measure || words.length === 0 || out.words.length + words.length > maxWords) return;
    const s = getComputedStyle(control);
    const font = canvasFont(s);
    const r = control.getBoundingClientRect();
    const px = v => parseFloat(v) || 0;
    const left = r.left + px(s.borderLeftWidth) + px(s.paddingLeft);
    const right = r.right - px(s.borderRightWidth) - px(s.paddingRight);
    const middle = (r.top + px(s.borderTopWidth) + px(s.paddingTop) + r.bottom - px(s.borderBottomWidth) -
                    px(s.paddingBottom)) / 2;
    const size = px(s.fontSize);
    const space = widthOf(font, ' ');
    const wordWidths = words.map(word => widthOf(font, word));
    const natural = wordWidths.reduce((sum, w) => sum + w, 0) + space * (words.length - 1);
    const rtlBox = s.direction === 'rtl';
    const align = s.textAlign === 'start' ? (rtlBox ? 'right' : 'left') : s.textAlign === 'end' ? (rtlBox ? 'left' : 'right')
        : s.textAlign;
    let x = align === 'center' ? (left + right - natural) / 2 : align === 'right' ? right - natural : left;
    const shown = {dx: where.dx, dy: where.dy, clip: meet(where.clip, {x1: left + where.dx, y1: r.top + where.dy,
                                                                      x2: right + where.dx, y2: r.bottom + where.dy})};
    words.forEach((word, k) => {
      // A line of the font's size, centred in the box as the control centres its text.
      addWord(word, {left: x, top: middle - size * 0.6, right: x + wordWidths[k], bottom: middle + size * 0.6,
                     width: wordWidths[k], height: size * 1.2}, shown);
      x += wordWidths[k] + space;
    });
  };
  const addText = (node, where) => {
    if (performance.now() - started > budget) {
      wordsStopped = true;
      return;
    }
    if (addPlainText(node, where)) return;
    const text = node.data;
    for (const match of text.matchAll(/\S+/gu)) {
      if (out.words.length >= maxWords || (out.words.length % 256 === 0 && performance.now() - started > budget)) {
        wordsStopped = true;
        return;
      }
      const start = match.index, token = match[0];
      if (segmenter && cjk.test(token)) {
        for (const part of segmenter.segment(token)) {
          if (part.segment.trim()) addRun(node, start + part.index, start + part.index + part.segment.length, where);
        }
      } else {
        addRun(node, start, start + token.length, where);
      }
    }
  };

  // frame: where the document's boxes land (dx, dy, clip), whether it is the page's own
  // (main) and whether fixed boxes stand in the page's view (view); top: the element whose
  // content is taken, when not the whole document.
  const collect = (doc, frame) => {
    const root = frame.top || doc.body || doc.documentElement;
    if (!root) return;
    // Words as the walk meets them; links and headings, still taken once the words
    // have run out, after it. Open shadow trees are walked where their host stands.
    const links = [], headings = [];
    const walk = top => {
      const walker = doc.createTreeWalker(top, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT,
          node => node.nodeType === Node.ELEMENT_NODE && skipped.has(node.tagName.toUpperCase())
              ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.nodeType === Node.TEXT_NODE) {
          if (wordsStopped) continue;
          const where = place(drawnIn(node), frame);
          if (!where.hidden) addText(node, where);
          continue;
        }
        const tag = node.tagName.toUpperCase();
        if (tag === 'A' && node.hasAttribute('href')) links.push(node);
        else if (tag === 'H1' || tag === 'H2' || tag === 'H3') headings.push(node);
        if ((tag === 'INPUT' || tag === 'SELECT') && !wordsStopped) {
          const where = place(node, frame);
          if (!where.hidden) addControl(node, where);
        }
        if (node.shadowRoot) walk(node.shadowRoot);
        if (tag !== 'IFRAME' && tag !== 'FRAME') continue;
        let inner = null;
        try { inner = node.contentDocument; } catch (e) { inner = null; }
        const where = place(node, frame);
        if (!inner || where.hidden) continue;
        const r = node.getBoundingClientRect();
        const x = r.left + node.clientLeft + where.dx, y = r.top + node.clientTop + where.dy;
        collect(inner, {main: false, dx: x, dy: y, hidden: false, faded: false,
                        clip: meet(where.clip, {x1: x, y1: y, x2: x + node.clientWidth, y2: y + node.clientHeight})});
      }
    };
    if (root.shadowRoot) walk(root.shadowRoot);
    walk(root);
    for (const link of links) {
      const where = place(link, frame);
      let href;
      try { href = new URL(link.getAttribute('href'), doc.baseURI).href; } catch (e) { continue; }
      if (where.hidden || /^javascript:/i.test(href)) continue;
      const boxes = lineRects(link.getClientRects()).map(rect => onPicture(rect, where)).filter(b => b).map(boxOf);
      if (boxes.length === 0) continue;
      let row = null;
      if (frame.main) {
        // "#" alone, or "#top" without such an element, is the top of the page.
        const hashAt = href.indexOf('#');
        if (hashAt >= 0 && href.slice(0, hashAt) === location.href.split('#')[0]) {
          let id = href.slice(hashAt + 1);
          try { id = decodeURIComponent(id); } catch (e) {}
          const scope = link.getRootNode();
          const target = (scope !== doc && scope.getElementById(id)) || doc.getElementById(id) ||
              doc.getElementsByName(id)[0];
          if (target) {
            const rect = target.getBoundingClientRect();
            row = round(rect.top + place(target, frame).dy);
          } else if (id === '' || id.toLowerCase() === 'top') {
            row = 0;
          }
        }
      }
      out.links.push({uri: href, row, boxes});
    }
    if (!frame.main) return;
    for (const heading of headings) {
      const where = place(heading, frame);
      const rect = lineRects(heading.getClientRects())[0];
      const text = heading.textContent.replace(/\s+/g, ' ').trim();
      if (where.hidden || !rect || !text) continue;
      out.headings.push([Number(heading.tagName[1]), text, round(rect.top + where.dy)]);
    }
  };

  try {
    if (area) {
      const r = area.getBoundingClientRect();
      const x = r.left + area.clientLeft, y = r.top + area.clientTop;
      collect(document, {main: true, view: false, top: area, dx: -x, dy: -y, hidden: false, faded: false,
                         clip: {x1: 0, y1: 0, x2: area.clientWidth, y2: area.scrollHeight}});
    } else {
      collect(document, {main: true, view: true, dx: 0, dy: 0, clip: null, hidden: false, faded: false});
    }
  } finally {
    scrolled.scrollTo({left, top, behavior: 'instant'});
  }
  return JSON.stringify(out);
})
