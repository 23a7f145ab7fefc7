// The yardstick's page: takes the worker core.js starts, as the calculator's
// page does, and shows the line it posts, then marks 'veltrano-ready' as the
// page does after its first result.
'use strict';
(function (V) {
  const { worker, early } = V.firstWorker;
  const show = ({ data }) => {
    document.getElementById('out').textContent = data;
    performance.mark('veltrano-ready');
  };
  worker.onmessage = show;
  for (const event of early) if (event.type === 'message') show(event);
})(globalThis.Veltrano = globalThis.Veltrano || {});
