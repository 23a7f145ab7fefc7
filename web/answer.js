// What the page draws above and beside the tables of one --json output of
// veltrano-table (as parseJson reads it), with nothing of the page in it:
//
//   {summaries, frames, chart}
//   summaries: the sentence of each rate of a link (records[i].link.summary),
//     as the command line wrote it.
//   frames: for a link whose directions hold their samples, [{baud, rate
//     (its text), directions: [{name ("A → B"), verdict, margin, late,
//     worstBit, bits: [{bit, from, to, sentFrom, sentTo}]}]}]: one frame's
//     bits in units of the transmitter's bit time from the start bit's
//     falling edge; FROM and TO null where the receiver takes no sample.
//   chart: for a generator's divisor table or detail, {tolerance, rates
//     (texts), series: [{name, errors}]}: the error % of each mode at each
//     rate (null where it has none), the tolerance asked in the form or 2.
'use strict';
(function (V) {
  const isObject = (v) => v instanceof Map;
  const number = (v) => (v !== null && typeof v === 'object' && 'num' in v ? Number(v.num) : null);

  // The tolerance the form asks for, in %: its field, read with either
  // decimal separator, or 2 where it is empty.
  function toleranceOf(state) {
    const text = state && typeof state.tolerance === 'string' ? state.tolerance.trim().replace(',', '.') : '';
    const value = Number(text);
    return text !== '' && Number.isFinite(value) && value > 0 ? value : 2;
  }

  function linkParts(records) {
    const summaries = [];
    const frames = [];
    for (const r of records) {
      const link = r.get('link');
      if (isObject(link) && typeof link.get('summary') === 'string') summaries.push(link.get('summary'));
      const directions = [];
      for (const key of ['a_to_b', 'b_to_a']) {
        const d = r.get(key);
        if (!isObject(d) || !Array.isArray(d.get('samples'))) continue;
        directions.push({
          name: V.KEY_GROUPS.get(key), verdict: d.get('verdict'), margin: number(d.get('margin')),
          marginText: V.cellText(d.get('margin')), late: d.get('late') === true, worstBit: number(d.get('worst_bit')),
          bits: d.get('samples').map((s) => ({
            bit: s.get('bit'), from: number(s.get('from')), to: number(s.get('to')),
            sentFrom: s.has('sent_from') ? number(s.get('sent_from')) : null,
            sentTo: s.has('sent_to') ? number(s.get('sent_to')) : null,
          })),
        });
      }
      if (directions.length > 0) frames.push({ rate: V.cellText(r.get('baud')), directions });
    }
    return { summaries, frames };
  }

  // A divisor table's error text ("*-3.55*", " 0.2") as a number, or null.
  const errorOf = (text) => {
    const value = parseFloat(String(text).replace(/[*\s]/g, ''));
    return Number.isFinite(value) ? value : null;
  };

  function chartOf(json, state) {
    if (!json.has('generator')) return null;
    const rates = [];
    const series = new Map();
    const put = (mode, rate, error) => {
      if (!rates.includes(rate)) rates.push(rate);
      if (!series.has(mode)) series.set(mode, new Map());
      series.get(mode).set(rate, error);
    };
    if (Array.isArray(json.get('rows')) && Array.isArray(json.get('columns'))) {
      const columns = json.get('columns');
      for (const row of json.get('rows')) {
        columns.forEach((c, n) => {
          if (c.endsWith('_error%')) put(c.slice(0, -'_error%'.length), row[0], errorOf(row[n]));
        });
      }
    } else if (Array.isArray(json.get('records'))) {
      for (const r of json.get('records')) {
        const best = r.get('best');
        if (isObject(r) && isObject(best)) put(r.get('mode'), V.cellText(r.get('baud')), number(best.get('error')));
      }
    }
    if (rates.length === 0) return null;
    return {
      tolerance: toleranceOf(state), rates,
      series: [...series].map(([name, errors]) => ({ name, errors: rates.map((rate) => (errors.has(rate) ? errors.get(rate) : null)) })),
    };
  }

  function answerOf(json, state) {
    const records = json.get('records');
    const link = Array.isArray(records) && records.length > 0 && records.every((r) => isObject(r) && r.has('link'))
      ? linkParts(records) : { summaries: [], frames: [] };
    return { ...link, chart: chartOf(json, state) };
  }

  V.answerOf = answerOf;
})(globalThis.Veltrano = globalThis.Veltrano || {});
