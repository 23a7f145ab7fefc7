// The start of core.js: core_source.cmake calls it with the worker's
// function CORE and the WebAssembly module's bytes in base64, MODULE.
// As a worker's script (loaded by its address, over HTTP) it sets
// Veltrano.moduleBase64 and runs the worker. In a page it sets
// Veltrano.workerUrl (over HTTP core.js itself, by its address, which a
// policy of the page's own scripts allows where it refuses a blob:
// address; from the disk, which cannot load a worker's script by address,
// a Blob of the worker's source with the module's bytes in it: a message
// sent to a worker that is still starting waits for the page's thread to
// hand it on, after the page's first layout), Veltrano.newWorker() (a
// worker started from there) and Veltrano.firstWorker:
// {worker, early}, the page's first worker, started at once so that it
// makes its module while the page reads its other scripts, EARLY the
// events it sent before the page took it, in order.
(function (core, module) {
  'use strict';
  const V = globalThis.Veltrano = globalThis.Veltrano || {};
  if (typeof WorkerGlobalScope !== 'undefined') {
    V.moduleBase64 = module;
    core();
    return;
  }
  const byAddress = /^https?:$/.test(location.protocol);
  V.workerUrl = byAddress ? document.currentScript.src : URL.createObjectURL(new Blob([
    // Base64 holds neither quotes nor backslashes.
    '(globalThis.Veltrano = globalThis.Veltrano || {}).moduleBase64 = "', module, '";\n',
    `(${core})();\n`], { type: 'text/javascript' }));
  V.newWorker = () => new Worker(V.workerUrl);
  const worker = V.newWorker();
  const early = [];
  worker.onmessage = (event) => early.push(event);
  worker.onerror = (event) => {
    event.preventDefault();
    early.push(event);
  };
  V.firstWorker = { worker, early };
})
