// The tables of one --json output of veltrano-table (as parseJson reads it),
// with nothing of the page in them: each table is [caption, head, rows], the
// head a list of texts and each row a list of cell texts, the first cell the
// row's header.
//
//   Veltrano.tablesOf(Veltrano.parseJson('{"fosc": 8000000, "columns": ["baud", "bdiv"],
//     "rows": [["9600", "51"]]}'))
//     -> [["Summary", ["name", "value"], [["fosc", "8000000"]]], ["Table", ["baud", "bdiv"], [["9600", "51"]]]]
'use strict';
(function (V) {
  const isObject = (v) => v instanceof Map;
  const isScalar = (v) => !isObject(v) && !Array.isArray(v);

  // A scalar as a cell shows it: numbers as written, yes/no, '-' for null.
  function cellText(v) {
    if (v === null) return '-';
    if (v === true) return 'yes';
    if (v === false) return 'no';
    if (typeof v === 'object') return v.num;
    return v;
  }

  // The columns of a record, nested objects and lists flattened: [path,
  // value] pairs in the record's order, PATH the keys and list places (from
  // 1) down to the value (["best", "rate"], ["drivers", 1, "name"]).
  function flatten(value, prefix, out) {
    if (isObject(value)) {
      for (const [key, v] of value) flatten(v, [...prefix, key], out);
    } else if (Array.isArray(value)) {
      value.forEach((v, n) => flatten(v, [...prefix, n + 1], out));
    } else {
      out.push([prefix, value]);
    }
    return out;
  }

  const CAPTIONS = {
    generator: 'The generator', rows: 'Divisor table', records: 'Settings by rate', max_rate: 'Largest rate',
    ends: 'Link ends', verdicts: 'Verdict by rate', endsByRate: 'Each end\'s setting by rate',
    directions: 'Each direction by rate', samples: 'Samples of one frame, by rate and direction',
    errorGrid: 'Error % by crystal and rate (baud): ✓ within tolerance, ✗ outside',
    linkGrid: 'Link by crystal and rate (baud): verdict and margin (% of a bit)',
    details: 'Each crystal at each rate',
  };

  // The most rows a table of records or rows gets: a longer one is drawn as
  // several tables, so that a box out of the window is skipped (see .scroll
  // in style.css) and one input lays out only the tables in view.
  const MAX_ROWS = 32;

  // [caption, head, rows] of records flattened: the columns in order of first
  // appearance, '' where a record lacks one.
  function flatTable(caption, records, context = '') {
    const flat = records.map((v) => flatten(v, [], []).map(([path, value]) => [path.join(' '), path, value]));
    const columns = [];
    const seen = new Set();
    for (const f of flat) {
      for (const [key, path] of f) if (!seen.has(key)) { seen.add(key); columns.push([key, path]); }
    }
    const rows = flat.map((f) => {
      const m = new Map(f.map(([key, , value]) => [key, value]));
      return columns.map(([key]) => (m.has(key) ? cellText(m.get(key)) : ''));
    });
    return [caption, columns.map(([, path]) => V.headingOf(path, context)), rows];
  }

  // TABLE with more than MAX_ROWS rows as several tables: whole runs of rows
  // with the same first cell together, as many as fit in MAX_ROWS, each
  // captioned with the first column's values it holds ("Table: baud 1200 to
  // 38400"). A run longer than MAX_ROWS is cut into tables of MAX_ROWS rows,
  // each captioned with the run's value and the rows of the run it holds
  // ("Table: baud 9600, rows 33 to 64 of 100").
  function splitRows([caption, head, rows]) {
    if (rows.length <= MAX_ROWS) return [[caption, head, rows]];
    const tables = [];
    let part = [];
    const close = () => {
      const first = part[0][0];
      const last = part[part.length - 1][0];
      const values = first === last ? first : `${first} to ${last}`;
      tables.push([`${caption}: ${head[0]} ${values}`, head, part]);
      part = [];
    };
    for (let start = 0, end = 0; start < rows.length; start = end) {
      while (end < rows.length && rows[end][0] === rows[start][0]) end++;
      const length = end - start;
      if (length > MAX_ROWS) {
        if (part.length > 0) close();
        for (let from = start; from < end; from += MAX_ROWS) {
          const to = Math.min(from + MAX_ROWS, end);
          tables.push([`${caption}: ${head[0]} ${rows[start][0]}, rows ${from - start + 1} to ${to - start} of ${length}`,
            head, rows.slice(from, to)]);
        }
        continue;
      }
      if (part.length + length > MAX_ROWS) close();
      for (let n = start; n < end; n++) part.push(rows[n]);
    }
    if (part.length > 0) close();
    return tables;
  }

  const isRecordList = (v) => Array.isArray(v) && v.length > 0 && v.every(isObject);
  const fieldsBut = (record, ...keys) => new Map([...record].filter(([k]) => !keys.includes(k)));

  // The tables of a link's records, the answer first: the verdict of each
  // rate, each direction (one row each, its samples left out), each end's
  // setting, and the samples of one frame where the records have them.
  function linkTables(records) {
    const tables = [];
    const verdicts = records.map((r) => new Map([['baud', r.get('baud')], ...(r.get('link') || [])]));
    // (Kind 'words': its sentences wrap.)
    tables.push([...flatTable(CAPTIONS.verdicts, verdicts), 'words']);
    const directions = [];
    const samples = [];
    for (const r of records) {
      for (const key of ['a_to_b', 'b_to_a']) {
        const d = r.get(key);
        if (!isObject(d)) continue;
        const name = V.KEY_GROUPS.get(key);
        directions.push(new Map([['baud', r.get('baud')], ['direction', name], ...fieldsBut(d, 'samples')]));
        for (const s of d.get('samples') || []) {
          samples.push(new Map([['baud', r.get('baud')], ['direction', name], ...s]));
        }
      }
    }
    tables.push(flatTable(CAPTIONS.directions, directions));
    tables.push(flatTable(CAPTIONS.endsByRate, records.map((r) => fieldsBut(r, 'a_to_b', 'b_to_a', 'link'))));
    if (samples.length > 0) tables.push(flatTable(CAPTIONS.samples, samples, 'samples'));
    return tables.flatMap((t) => splitRows(t.slice(0, 3)).map((part) => (t[3] ? [...part, t[3]] : part)));
  }

  // The key of a crystal's list of settings by rate ("settings", or a
  // link's "links"), where every crystal has one of the same length.
  function crystalListKey(crystals) {
    if (!isRecordList(crystals)) return null;
    for (const key of ['settings', 'links']) {
      const length = isRecordList(crystals[0].get(key)) ? crystals[0].get(key).length : -1;
      if (length > 0 && crystals.every((c) => isRecordList(c.get(key)) && c.get(key).length === length)) return key;
    }
    return null;
  }

  // A grid cell: a setting's error with ✓ (within the tolerance) or ✗, or a
  // link's verdict and margin; '-' where there is none.
  function gridCell(entry) {
    const link = entry.get('link');
    if (isObject(link)) {
      const margin = link.get('margin');
      return margin === null || margin === undefined ? cellText(link.get('verdict')) : `${cellText(link.get('verdict'))} ${cellText(margin)}`;
    }
    const error = entry.get('error');
    if (error === null || error === undefined) return '-';
    return `${cellText(error)} ${entry.get('within') ? '✓' : '✗'}`;
  }

  // A crystal view as one grid of crystals by rates (table kind 'grid-error'
  // or 'grid-link': the page shades its cells by their text and sorts it),
  // then every figure of each crystal at each rate in a table of details.
  function crystalTables(crystals, key) {
    const countKey = crystals[0].has('works') ? 'works' : 'within';
    const counts = crystals.map((c) => Number(cellText(c.get(countKey))));
    const most = Math.max(...counts);
    const rates = crystals[0].get(key).map((entry) => cellText(entry.get('baud')));
    const outer = crystals.map((c) => fieldsBut(c, key));
    const [fields, heads] = [[], []];
    for (const [k] of outer[0]) {
      fields.push(k);
      heads.push(V.headingOf([k], 'crystals'));
    }
    const rows = crystals.map((c, n) => [
      ...fields.map((k, i) => cellText(outer[n].get(k)) + (i === 0 && most > 0 && counts[n] === most ? V.BEST : '')),
      ...c.get(key).map(gridCell)]);
    const kind = key === 'links' ? 'grid-link' : 'grid-error';
    const grid = [key === 'links' ? CAPTIONS.linkGrid : CAPTIONS.errorGrid, [...heads, ...rates], rows, kind];
    const [lead] = fields;
    const details = crystals.flatMap((c) => c.get(key).map((entry) => new Map([[lead, c.get(lead)], ...entry])));
    const chunks = splitRows(grid.slice(0, 3)).map((t) => [...t, kind]);
    return [...chunks, ...splitRows(flatTable(CAPTIONS.details, details))];
  }

  // A table of an object's scalars, one row each: its heading and value.
  const NAME_VALUE = [V.headingOf(['name']), V.headingOf(['value'])];
  const objectTable = (caption, head, entries) => [caption, head, entries.map(([k, v]) => [k, cellText(v)])];

  // The tables of one --json output. The top level's scalars that restate
  // the form (FORM_KEYS; the clock typed, where no generator is named) are
  // left out, the others in one table of the generator; "rows" under
  // "columns" are the divisor table, "max_rate" the largest rate of each
  // mode; a link's records as linkTables lays them out (its ends after them), the crystals as
  // crystalTables does, any other list of records flattened, one column
  // each field. Long tables are split (splitRows).
  function tablesOf(json) {
    const tables = [];
    const facts = [];
    // A link's ends come after its answer.
    const ends = [];
    for (const [key, value] of json) {
      if (key === 'columns' || V.FORM_KEYS.has(key) || (key === 'rates' && json.has('crystals'))) continue;
      if (isScalar(value)) {
        if (key !== 'fosc' || json.has('generator')) facts.push([V.headingOf([key]), value]);
      } else if (key === 'max_rate' && isObject(value)) {
        tables.push(objectTable(CAPTIONS.max_rate, [V.headingOf(['mode']), V.headingOf(['max_rate'])], [...value]));
      } else if (isObject(value)) {
        tables.push(objectTable(key, NAME_VALUE, [...value]));
      } else if (key === 'rows' && json.has('columns')) {
        tables.push(...splitRows([CAPTIONS.rows, json.get('columns').map(V.columnHeading), value.map((r) => r.map(cellText))]));
      } else if (value.every(isScalar)) {
        tables.push([key, [V.headingOf([key])], value.map((v) => [cellText(v)])]);
      } else if (key === 'ends') {
        ends.push(...splitRows(flatTable(CAPTIONS.ends, value)));
      } else if (key === 'crystals' && crystalListKey(value) !== null) {
        tables.push(...crystalTables(value, crystalListKey(value)));
      } else if (key === 'records' && value.length > 0 && value.every((r) => isObject(r) && r.has('link'))) {
        tables.push(...linkTables(value));
      } else {
        tables.push(...splitRows(flatTable(CAPTIONS[key] || key, value)));
      }
    }
    if (facts.length > 0) tables.unshift(objectTable(CAPTIONS.generator, NAME_VALUE, facts));
    return [...tables, ...ends];
  }

  // The top-level keys of an output that tablesOf leaves out as the form's.
  const formKeysOf = (json) => [...json.keys()].filter((key) => V.FORM_KEYS.has(key) ||
    (key === 'fosc' && !json.has('generator')) || (key === 'rates' && json.has('crystals')));

  Object.assign(V, { tablesOf, formKeysOf, cellText });
})(globalThis.Veltrano = globalThis.Veltrano || {});
