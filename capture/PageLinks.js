// The links a reader of the page can follow, and the places other pages' links may
// name, as lines of text:
//   the document's content type
//   L <tab> address             each link once, in document order, without its fragment
//   A <tab> row <tab> name       each element's id (and each a's name) and the row of
//                                the document it starts on, in CSS pixels
// Links that only start a download or run script, and those of schemes a crawl cannot
// load, are left out. Called with the most links and anchors to give.
((maxLinks, maxAnchors) => {
  const lines = [document.contentType || ''];
  const clean = text => !/[\t\n\r]/.test(text);
  const pageSchemes = new Set(['http:', 'https:', 'file:']);
  // A link that declares what it leads to names a page only when that is HTML.
  const pageTypes = /^\s*(text\/html|application\/xhtml\+xml)\s*(;|$)/i;
  const seen = new Set();
  for (const link of document.querySelectorAll('a[href], area[href]')) {
    if (seen.size >= maxLinks) break;
    if (link.hasAttribute('download')) continue;
    const type = link.getAttribute('type');
    if (type && !pageTypes.test(type)) continue;
    let url;
    try {
      url = new URL(link.getAttribute('href'), document.baseURI);
    } catch (e) {
      continue;
    }
    if (!pageSchemes.has(url.protocol)) continue;
    url.hash = '';
    const address = url.href;
    if (seen.has(address) || !clean(address)) continue;
    seen.add(address);
    lines.push('L\t' + address);
  }
  let anchors = 0;
  const top = window.scrollY;
  for (const element of document.querySelectorAll('[id], a[name]')) {
    if (anchors >= maxAnchors) break;
    const row = Math.round((element.getBoundingClientRect().top + top) * 100) / 100;
    for (const name of new Set([element.id, element.tagName === 'A' ? element.getAttribute('name') : ''])) {
      if (name && clean(name) && Number.isFinite(row)) {
        lines.push('A\t' + row + '\t' + name);
        anchors++;
      }
    }
  }
  return lines.join('\n');
})
