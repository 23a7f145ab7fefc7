// The yardstick's worker: makes the module (at once, or through a promise),
// whose main prints one line, and posts that line.
'use strict';
(function (V) {
  let printed = '';
  Promise.resolve().then(() => VeltranoModule({ wasmBinary: V.moduleBytes(), print: (text) => { printed += text; } }))
    .then(() => postMessage(printed));
})(globalThis.Veltrano);
