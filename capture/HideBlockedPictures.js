// A picture whose request was blocked still shows as a broken picture: a grey frame
// and an icon where the ad was. One the server never answered has no timing entry
// (a picture the server answered with an error has one, and stays the page's own).
addEventListener('error', event => {
  const picture = event.target;
  if (!(picture instanceof HTMLImageElement)) return;
  const address = picture.currentSrc || picture.src;
  if (!address || address.startsWith('data:') || performance.getEntriesByName(address).length > 0) return;
  picture.style.setProperty('visibility', 'hidden', 'important');
}, true);
