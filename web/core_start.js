// The start of core.js (core_source.cmake puts the worker's function after
// it). As a worker's script it runs the worker. In a page it sets
// Veltrano.coreSource (the worker's source, a script), Veltrano.workerUrl
// (where a worker's script is: over HTTP core.js itself, by its address,
// which a policy of the page's own scripts allows and a blob: address it
// refuses; from the disk, which cannot load a worker's script by address, a
// Blob of that source) and Veltrano.firstWorker: {worker, early}, the page's
// first worker, started at once so that it makes its module while the page
// reads its other scripts, EARLY the events it sent before the page took
// it, in order.
(function (core) {
  'use strict';
  if (typeof WorkerGlobalScope !== 'undefined') {
    core();
    return;
  }
  const V = globalThis.Veltrano = globalThis.Veltrano || {};
  V.coreSource = `(${core})();`;
  V.workerUrl = /^https?:$/.test(location.protocol) ? document.currentScript.src
    : URL.createObjectURL(new Blob([V.coreSource], { type: 'text/javascript' }));
  const worker = new Worker(V.workerUrl);
  const early = [];
  worker.onmessage = (event) => early.push(event);
  worker.onerror = (event) => {
    event.preventDefault();
    early.push(event);
  };
  V.firstWorker = { worker, early };
})
