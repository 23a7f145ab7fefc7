// The words the result tables are headed with: one entry per key of
// veltrano-table's --json output, {heading, unit}, that every table, grid and
// picture of the page reads. A heading is shown as "Heading (unit)", or as
// "Heading %" where the unit is a percentage.
//
//   Veltrano.headingOf(['best', 'error'])        -> "Best error %"
//   Veltrano.headingOf(['a_to_b', 'margin'])     -> "A → B margin (% of a bit)"
//   Veltrano.headingOf(['drivers', 1, 'name'])   -> "Driver 1 name"
//   Veltrano.columnHeading('U2X=1_error%')       -> "U2X=1 error %"
'use strict';
(function (V) {
  // A key's heading and unit. A key whose meaning depends on where it stands
  // has an entry under "PARENT KEY" too, which is read first.
  const HEADINGS = new Map(Object.entries({
    baud: { heading: 'Rate', unit: 'baud' },
    pre: { heading: 'Prescaler' },
    bdiv: { heading: 'Divisor' },
    bdiv_text: { heading: 'Divisor as printed' },
    error_text: { heading: 'Error as printed', unit: '%' },
    rate: { heading: 'Actual rate', unit: 'baud' },
    rate_error: { heading: 'Error', unit: '%' },
    error: { heading: 'Error', unit: '%' },
    'error%': { heading: 'Error', unit: '%' },
    within: { heading: 'Within tolerance' },
    'crystals within': { heading: 'Rates within tolerance' },
    works: { heading: 'Rates that work' },
    mode: { heading: 'Mode' },
    register: { heading: 'Register' },
    register_name: { heading: 'Register name' },
    requested: { heading: 'Requested range', unit: 'baud' },
    name: { heading: 'Name' },
    value: { heading: 'Value' },
    fault: { heading: 'Fault' },
    tx_neg: { heading: 'TX bit error, least', unit: '%' },
    tx_pos: { heading: 'TX bit error, most', unit: '%' },
    rx_neg: { heading: 'RX bit error, least', unit: '%' },
    rx_pos: { heading: 'RX bit error, most', unit: '%' },
    mhz: { heading: 'Crystal', unit: 'MHz' },
    fosc: { heading: 'Clock', unit: 'Hz' },
    end: { heading: 'End' },
    generator: { heading: 'Generator' },
    part: { heading: 'Board or chip' },
    register_given: { heading: 'Register given' },
    setting: { heading: 'Setting' },
    tolerance_ppm: { heading: 'Clock tolerance', unit: 'ppm' },
    receiver: { heading: 'Receiver' },
    refused: { heading: 'Refused' },
    direction: { heading: 'Direction' },
    ratio: { heading: 'Rate ratio' },
    ratio_percent: { heading: 'Rate ratio', unit: '%' },
    window_slow: { heading: 'Slowest taken', unit: '%' },
    window_fast: { heading: 'Fastest taken', unit: '%' },
    window_tolerance: { heading: 'Window', unit: '±%' },
    margin: { heading: 'Margin', unit: '% of a bit' },
    bit: { heading: 'Worst bit' },
    'samples bit': { heading: 'Bit' },
    worst_bit: { heading: 'Worst bit number' },
    late: { heading: 'Worst sample late' },
    verdict: { heading: 'Verdict' },
    drift_ppm: { heading: 'Drift allowed', unit: 'ppm' },
    summary: { heading: 'In words' },
    from: { heading: 'Earliest sample', unit: 'bit times' },
    to: { heading: 'Latest sample', unit: 'bit times' },
    sent_from: { heading: 'Sent from', unit: 'bit times' },
    sent_to: { heading: 'Sent to', unit: 'bit times' },
    max_rate: { heading: 'Largest rate', unit: 'baud' },
  }));

  // The words of a key that holds an object or a list of them, put before
  // the headings of its fields.
  const GROUPS = new Map(Object.entries({
    best: 'Best', drivers: 'Driver', driver: 'Driver', a: 'End A', b: 'End B',
    a_to_b: 'A → B', b_to_a: 'B → A', link: 'Link', settings: 'Setting', links: 'Link', samples: 'Sample',
  }));

  // The keys of the top level that restate the form's own fields (the frame,
  // the generator chosen, the divisor bits as a mask, the clock typed): no
  // table shows them, the form does.
  const FORM_KEYS = new Set(['frame', 'generator', 'divmask']);

  // The mark after a best crystal's name in a crystal grid: the crystals
  // with the most rates within the tolerance (or that work), where any is.
  const BEST = ' (best)';

  const withUnit = ({ heading, unit }) => {
    if (unit === undefined) return heading;
    return unit.endsWith('%') && unit.length <= 2 ? `${heading} ${unit}` : `${heading} (${unit})`;
  };

  // A heading after words of its group: its first letter in lower case,
  // unless it is an abbreviation ("TX").
  const after = (text) => (/^[A-Z][a-z ]/.test(text) ? text[0].toLowerCase() + text.slice(1) : text);

  // The heading of a field at PATH (keys and list places from 1, as the
  // tables flatten them) in a record under the key CONTEXT: the group words
  // of its parents, then its own heading; a key the map lacks is shown as
  // it is.
  function headingOf(path, context = '') {
    const words = [];
    let parent = context;
    path.forEach((key, n) => {
      if (typeof key === 'number') {
        words.push(String(key));
        return;
      }
      if (n < path.length - 1 || (typeof path[n + 1] === 'number')) {
        words.push(GROUPS.get(key) || key);
      } else {
        const entry = HEADINGS.get(`${parent} ${key}`) || HEADINGS.get(key);
        words.push(entry ? withUnit(entry) : key);
      }
      parent = key;
    });
    return words.map((w, n) => (n === 0 ? w : after(w))).join(' ');
  }

  // The heading of a column of a divisor table ("baud", "div16_bdiv",
  // "U2X=1_error%", "U2X=0_UBRR"): a mode's columns are "MODE_KEY", shown
  // as the mode ("÷16" for a prescaler) and the key's heading, or the key
  // itself where it names a register.
  function columnHeading(column) {
    const cut = column.lastIndexOf('_');
    if (cut < 0) return headingOf([column]);
    const mode = column.slice(0, cut);
    const key = column.slice(cut + 1);
    const prescaler = /^div(\d+)$/.exec(mode);
    const entry = HEADINGS.get(key);
    return `${prescaler ? `÷${prescaler[1]}` : mode} ${entry ? after(withUnit(entry)) : key}`;
  }

  Object.assign(V, { HEADINGS, KEY_GROUPS: GROUPS, FORM_KEYS, BEST, headingOf, columnHeading });
})(globalThis.Veltrano = globalThis.Veltrano || {});
