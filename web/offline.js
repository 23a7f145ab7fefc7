// Installing and offline use, for a page served over HTTP: its manifest
// (manifest.webmanifest) and its service worker (sw.js), which keeps the
// page's files for a visit without a network. A page from the disk has its
// files already and loads neither (a browser refuses a manifest from the
// disk).
'use strict';
if (/^https?:$/.test(location.protocol)) {
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => {
      // Without its service worker the page works as before, online only.
    });
  }
}
