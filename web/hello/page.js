// The yardstick's page: starts its worker as the calculator's page does and
// shows the line it posts, then marks 'veltrano-ready' as the page does
// after its first result.
'use strict';
(function (V) {
  const worker = new Worker(URL.createObjectURL(new Blob([V.coreSource], { type: 'text/javascript' })));
  worker.onmessage = ({ data }) => {
    document.getElementById('out').textContent = data;
    performance.mark('veltrano-ready');
  };
})(globalThis.Veltrano = globalThis.Veltrano || {});
