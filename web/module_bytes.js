// The WebAssembly module's bytes, for VeltranoModule's wasmBinary:
// Veltrano.moduleBase64 (set by core.js before this file runs, see
// core_start.js) decoded, by the browser itself where it can.
'use strict';
(function (V) {
  V.moduleBytes = function () {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(V.moduleBase64);
    const text = atob(V.moduleBase64);
    const bytes = new Uint8Array(text.length);
    for (let n = 0; n < text.length; n++) bytes[n] = text.charCodeAt(n);
    return bytes;
  };
})(globalThis.Veltrano = globalThis.Veltrano || {});
