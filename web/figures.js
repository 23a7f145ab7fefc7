// The results' answer and pictures on the page, and the crystal grids'
// shading and sorting: what page.js calls as it draws a result. Every text
// goes in as plain text (textContent), never as markup.
//
//   Veltrano.showAnswer(answer)   the sentences of a link above the form, the
//     timing diagram of one frame (with its picker) or a generator's error
//     chart above the tables; ANSWER as answer.js makes it.
//   Veltrano.setUpTable(table, kind), Veltrano.shadeGrid(table, kind, from,
//     count): a table's kind as data-kind (as tables.js names it), a grid's
//     sort buttons, and its cells' classes from their texts (kind
//     'grid-error' or 'grid-link').
'use strict';
(function (V) {
  const SVG = 'http://www.w3.org/2000/svg';
  const answerBox = document.getElementById('answer');
  const answerList = document.getElementById('answer-list');
  const picturesBox = document.getElementById('pictures');

  function svgElement(name, attributes, text) {
    const e = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function element(name, attributes = {}, text) {
    const e = document.createElement(name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // --- One frame's timing ---------------------------------------------------
  // Where bit N of a frame was sent: [sentFrom, sentTo), or [N, N + 1)
  // where the output does not say (a half stop bit is shorter).
  const sentSpan = (b, n) => [b.sentFrom === null ? n : b.sentFrom, b.sentTo === null ? n + 1 : b.sentTo];
  // A sample interval [from, to] lies inside its bit where the bit holds it whole.
  const inside = (b, n) => {
    const [start, end] = sentSpan(b, n);
    return b.from !== null && b.to !== null && b.from >= start && b.to < end;
  };

  const bitName = (bit) => (/^\d$/.test(bit) ? `data bit ${bit}` : `${bit} bit`);

  // The words of the diagram of direction D at RATE: what it shows and its
  // worst sample.
  function frameWords(rate, d) {
    const worst = d.bits[d.worstBit];
    const where = worst && inside(worst, d.worstBit) ? 'inside its bit' : 'outside its bit';
    const side = d.late ? 'late' : 'early';
    return `Timing of one frame ${d.name} at ${rate} baud: the transmitter's bits and, under each, the span in which `
      + `the receiver samples it. Worst sample: the ${worst ? bitName(worst.bit) : 'bit'}, on the ${side} side, `
      + `margin ${d.marginText} % of a bit, ${where}; ${d.verdict === 'works' ? 'the direction works' : `verdict: ${d.verdict}`}.`;
  }

  // The SVG of direction D's frame: a box per transmitted bit, the receiver's
  // sampling span of each below it, the worst one drawn thick and labelled,
  // a span outside its bit drawn in the failing style and marked "outside".
  function frameSvg(rate, d) {
    const unit = 64;
    const left = 70;
    const count = d.bits.length;
    const end = Math.max(count, ...d.bits.map((b) => (b.to === null ? 0 : b.to)));
    const width = left + Math.ceil((end + 0.6) * unit);
    const svg = svgElement('svg', { viewBox: `0 0 ${width} 150`, width, class: 'frame', role: 'img', 'aria-label': frameWords(rate, d) });
    const x = (t) => left + t * unit;
    svg.append(svgElement('text', { x: 4, y: 40, class: 'lane' }, 'Sent'), svgElement('text', { x: 4, y: 96, class: 'lane' }, 'Sampled'));
    d.bits.forEach((b, n) => {
      const g = svgElement('g', { 'data-bit': b.bit });
      const [start, end] = sentSpan(b, n);
      g.append(svgElement('rect', { x: x(start), y: 20, width: (end - start) * unit, height: 30, class: 'sent' }),
        svgElement('text', { x: x((start + end) / 2), y: 40, 'text-anchor': 'middle', class: 'bit-label' }, b.bit));
      if (b.from !== null && b.to !== null) {
        const ok = inside(b, n);
        const worst = n === d.worstBit;
        const bar = svgElement('rect', {
          x: x(b.from), y: worst ? 80 : 84, width: Math.max(2, (b.to - b.from) * unit), height: worst ? 20 : 12,
          class: `sample ${ok ? 'inside' : 'outside'}${worst ? ' worst' : ''}`,
        });
        g.append(bar);
        if (!ok) g.append(svgElement('text', { x: x(n + 0.5), y: 118, 'text-anchor': 'middle', class: 'mark outside' }, 'outside'));
        if (worst) {
          g.append(svgElement('text', { x: x(Math.min(Math.max(n + 0.5, 1), count - 1)), y: 140, 'text-anchor': 'middle', class: 'mark' },
            `worst: margin ${d.marginText} %`));
        }
      }
      svg.append(g);
    });
    const edges = new Set(d.bits.flatMap((b, n) => sentSpan(b, n)));
    for (const t of edges) svg.append(svgElement('line', { x1: x(t), x2: x(t), y1: 16, y2: 106, class: 'edge' }));
    return svg;
  }

  // The frame picker's choice, kept from one result to the next where it
  // is still offered.
  let picked = null;

  function showFrames(frames) {
    const options = frames.flatMap((f) => f.directions.map((d, n) => ({ value: `${f.rate} ${n}`, label: `${f.rate} baud, ${d.name}`, f, d })));
    if (options.length === 0) return;
    if (!options.some((o) => o.value === picked)) {
      const failing = options.find((o) => o.d.verdict !== 'works');
      picked = (failing || options[0]).value;
    }
    const figure = element('figure', { class: 'picture' });
    const label = element('label', { for: 'frame-pick' }, 'Frame to draw ');
    const select = element('select', { id: 'frame-pick' });
    for (const o of options) select.append(new Option(o.label, o.value, false, o.value === picked));
    label.append(select);
    const caption = element('figcaption');
    // The diagram keeps its size and scrolls in its box where the window is
    // narrower (its labels stay readable); the box takes the keyboard.
    const place = element('div', { class: 'frame-box', tabindex: 0, role: 'region', 'aria-label': 'Timing diagram' });
    const draw = () => {
      const o = options.find((p) => p.value === select.value);
      picked = o.value;
      place.replaceChildren(frameSvg(o.f.rate, o.d));
      caption.textContent = frameWords(o.f.rate, o.d);
    };
    select.addEventListener('change', draw);
    figure.append(label, place, caption);
    picturesBox.append(figure);
    draw();
  }

  // --- A generator's error chart -------------------------------------------
  const SHAPES = ['circle', 'square', 'triangle', 'diamond'];
  function marker(shape, cx, cy, attributes) {
    const r = 5;
    if (shape === 'circle') return svgElement('circle', { cx, cy, r, ...attributes });
    if (shape === 'square') return svgElement('rect', { x: cx - r, y: cy - r, width: 2 * r, height: 2 * r, ...attributes });
    const points = shape === 'triangle'
      ? [[cx, cy - r - 1], [cx + r + 1, cy + r], [cx - r - 1, cy + r]]
      : [[cx, cy - r - 1], [cx + r + 1, cy], [cx, cy + r + 1], [cx - r - 1, cy]];
    return svgElement('polygon', { points: points.map((p) => p.join(',')).join(' '), ...attributes });
  }

  function chartWords(chart) {
    const outside = [];
    for (const s of chart.series) {
      s.errors.forEach((e, n) => { if (e !== null && Math.abs(e) > chart.tolerance) outside.push(`${s.name} at ${chart.rates[n]} (${e} %)`); });
    }
    return `Error % of each mode at each rate asked; the band is the tolerance, ±${chart.tolerance} %. `
      + (outside.length === 0 ? 'Every setting lies within it.' : `Outside it: ${outside.join(', ')}.`);
  }

  function showChart(chart) {
    const step = 110;
    const left = 56;
    const width = left + chart.rates.length * step + 20;
    const height = 220;
    const top = 14;
    const plot = 170;
    const values = chart.series.flatMap((s) => s.errors).filter((e) => e !== null).map(Math.abs);
    const most = Math.min(Math.max(chart.tolerance * 1.5, ...values.map((v) => v * 1.1)), chart.tolerance * 10);
    const y = (e) => top + plot / 2 - (Math.max(-most, Math.min(most, e)) / most) * (plot / 2);
    const x = (n) => left + (n + 0.5) * step;
    const words = chartWords(chart);
    const svg = svgElement('svg', { viewBox: `0 0 ${width} ${height}`, width, class: 'chart', role: 'img', 'aria-label': words });
    svg.append(svgElement('rect', { x: left, y: y(chart.tolerance), width: chart.rates.length * step, height: y(-chart.tolerance) - y(chart.tolerance), class: 'band' }));
    for (const e of [most, chart.tolerance, 0, -chart.tolerance, -most]) {
      svg.append(svgElement('line', { x1: left, x2: left + chart.rates.length * step, y1: y(e), y2: y(e), class: e === 0 ? 'zero' : 'grid' }),
        svgElement('text', { x: left - 4, y: y(e) + 4, 'text-anchor': 'end', class: 'tick' }, `${Number(e.toFixed(2))} %`));
    }
    chart.rates.forEach((rate, n) => svg.append(svgElement('text', { x: x(n), y: height - 12, 'text-anchor': 'middle', class: 'tick' }, rate)));
    const legend = element('ul', { class: 'legend' });
    chart.series.forEach((s, i) => {
      const shape = SHAPES[i % SHAPES.length];
      // Each series a little beside the others, so that equal errors all show.
      const dx = (i - (chart.series.length - 1) / 2) * 9;
      const points = s.errors.map((e, n) => (e === null ? null : [x(n) + dx, y(e)])).filter(Boolean);
      if (points.length > 1) svg.append(svgElement('polyline', { points: points.map((p) => p.join(',')).join(' '), class: `series s${i % 4}` }));
      s.errors.forEach((e, n) => {
        if (e === null) return;
        const off = Math.abs(e) > chart.tolerance;
        svg.append(marker(shape, x(n) + dx, y(e), { class: `point s${i % 4}${off ? ' off' : ''}` }));
      });
      const item = element('li');
      const key = svgElement('svg', { viewBox: '0 0 16 16', width: 16, height: 16, 'aria-hidden': 'true' });
      key.append(marker(shape, 8, 8, { class: `point s${i % 4}` }));
      item.append(key, document.createTextNode(` ${s.name}`));
      legend.append(item);
    });
    const figure = element('figure', { class: 'picture' });
    figure.append(svg, legend, element('figcaption', {}, words));
    picturesBox.append(figure);
  }

  function showAnswer(answer) {
    answerList.replaceChildren(...(answer ? answer.summaries : []).map((s) => element('li', {}, s)));
    answerBox.hidden = answerList.children.length === 0;
    picturesBox.replaceChildren();
    if (!answer) return;
    if (answer.frames.length > 0) showFrames(answer.frames);
    if (answer.chart) showChart(answer.chart);
  }

  // --- Crystal grids ----------------------------------------------------------
  // How a column sorts: by the number its cells begin or end with; a rate's
  // column of errors by their size, of margins largest first; the count of
  // rates largest first; the crystal and its clock smallest first.
  const numberIn = (text) => {
    const m = /-?\d+(?:\.\d+)?/.exec(text);
    return m ? Number(m[0]) : NaN;
  };
  function sortKey(kind, column, text) {
    const value = numberIn(text);
    if (Number.isNaN(value)) return Infinity;
    if (column <= 1) return value;
    if (column === 2) return -value;
    return kind === 'grid-error' ? Math.abs(value) : -value;
  }

  // Sorts the rows of every drawn table of the grid (a result has one; a
  // long grid is drawn as several tables) by COLUMN, ascending or not.
  function sortGrid(kind, column, ascending) {
    const tables = [...document.querySelectorAll(`#tables table[data-kind="${kind}"]`)];
    const rows = tables.flatMap((t) => [...t.tBodies[0].rows]);
    const keyed = rows.map((r, n) => [sortKey(kind, column, r.cells[column] ? r.cells[column].textContent : ''), n, r]);
    keyed.sort((a, b) => (a[0] === b[0] ? a[1] - b[1] : (a[0] < b[0]) === ascending ? -1 : 1));
    let at = 0;
    for (const t of tables) {
      const body = t.tBodies[0];
      const count = body.rows.length;
      const fragment = document.createDocumentFragment();
      for (const [, , r] of keyed.slice(at, at + count)) fragment.append(r);
      body.append(fragment);
      at += count;
      for (const [n, th] of [...t.tHead.rows[0].cells].entries()) {
        th.setAttribute('aria-sort', n === column ? (ascending ? 'ascending' : 'descending') : 'none');
      }
    }
  }

  function setUpTable(table, kind) {
    table.dataset.kind = kind;
    if (!kind.startsWith('grid')) return;
    for (const [n, th] of [...table.tHead.rows[0].cells].entries()) {
      const button = element('button', { type: 'button', class: 'sort' }, th.textContent);
      th.replaceChildren(button);
      th.setAttribute('aria-sort', 'none');
      button.addEventListener('click', () => {
        sortGrid(kind, n, th.getAttribute('aria-sort') !== 'ascending');
      });
    }
  }
  // The classes of the grid's rows from FROM, COUNT of them: a cell that
  // works or is within the tolerance, one that fails or lies outside, and a
  // best crystal's row, all read from the cells' texts.
  function shadeGrid(table, kind, from, count) {
    if (!kind.startsWith('grid')) return;
    const body = table.tBodies[0];
    for (let n = from; n < from + count && n < body.rows.length; n++) {
      const row = body.rows[n];
      row.classList.toggle('best', row.cells[0].textContent.endsWith(V.BEST));
      for (let c = 3; c < row.cells.length; c++) {
        const text = row.cells[c].textContent;
        const good = kind === 'grid-error' ? text.endsWith('✓') : text.startsWith('works');
        const bad = kind === 'grid-error' ? text.endsWith('✗') : !good && text !== '-';
        row.cells[c].className = good ? 'good' : bad ? 'bad' : '';
      }
    }
    for (const th of table.tHead.rows[0].cells) th.setAttribute('aria-sort', 'none');
  }

  Object.assign(V, { showAnswer, setUpTable, shadeGrid });
})(globalThis.Veltrano = globalThis.Veltrano || {});
