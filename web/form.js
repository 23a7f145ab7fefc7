// The form's model, with nothing of the page in it: the state as plain texts,
// the fields each view reads, the address that holds a state and
// veltrano-table's arguments for one. A state is one text per name: the
// radio groups' values, the prescalers as "64,16" or "none", and each text
// field's or list's value, its numbers in the canonical form (a point as
// the decimal separator, whatever the reader's language; see canonical and
// shown). A link's end is a state of its own fields (END_FIELDS, named
// a-... and b-...), from which the end's --end text is made (endText), with
// the lists of what an end can be read from the core (setListing).
'use strict';
(function (V) {
  // The generators that run from a clock of their own and take no frequency,
  // as setGenerators last read them.
  const ownClock = new Set();

  // The views of veltrano-table that each option applies to, as the core
  // states them (setViews).
  const appliesTo = new Map();

  // Reads veltrano_views' lines ("option\tview view ...").
  function setViews(text) {
    appliesTo.clear();
    for (const line of text.split('\n')) {
      if (line === '') continue;
      const [option, views = ''] = line.split('\t');
      appliesTo.set(option, new Set(views.split(' ').filter(Boolean)));
    }
  }

  // The core's name of the view that a state asks for: "table",
  // "generator-detail", "custom-crystals", "link-crystals", ...
  function coreView(s) {
    switch (s.view) {
      case 'detail': return 'table-detail';
      case 'crystals': return 'table-crystals';
      case 'generator': {
        const kind = s.generator === 'custom' ? 'custom' : 'generator';
        return s.mode === 'table' ? kind : `${kind}-${s.mode}`;
      }
      case 'link': return s.linkmode === 'crystals' ? 'link-crystals' : 'link';
      default: return 'table';
    }
  }

  // Whether the core takes OPTION in the view of state S.
  const applies = (option, s) => appliesTo.get(option)?.has(coreView(s)) ?? false;

  // What a link's end can be, as the core lists it (veltrano_listing:
  // EndListingJson in cli/end_listing.hpp): {families, ends, receivers,
  // measured, list_separator, frame}, with the families and the ends by
  // their names in lower case.
  let listing = { families: [], ends: [], receivers: [], measured: null, list_separator: {},
    frame: { data_bits: [], parity: [], stop_bits: [] } };
  const familyOf = new Map();
  const endOf = new Map();
  function setListing(text) {
    listing = JSON.parse(text);
    familyOf.clear();
    endOf.clear();
    for (const f of listing.families) familyOf.set(f.name, f);
    for (const e of listing.ends) endOf.set(e.name.toLowerCase(), e);
    return listing;
  }
  const listed = () => listing;

  // The listed end that an end's name names ({end, family}), any letter
  // case, or null.
  function endNamed(name) {
    const end = endOf.get(name.toLowerCase());
    return end ? { end, family: familyOf.get(end.family) } : null;
  }

  // The two ends' fields, each named by its end's letter and a dash: the
  // name (a picker), the mode ('' any: the search's best), the clock (''
  // the end's own, or the link's frequency where it has none; a clock's
  // name; 'mhz': the frequency typed in mhz), where the setting comes from
  // ('' the end's own driver, 'best', a driver's name, or 'register': the
  // values typed in register), the tolerance with its unit ('ppm' or '%';
  // empty: the source's own) and the receiver model ('' the mode's own).
  const END_FIELDS = ['end', 'mode', 'clock', 'mhz', 'setting', 'register', 'tolerance', 'unit', 'receiver'];
  const ENDS = ['a', 'b'];

  // Whether the end E of state S offers its clock: its family takes one
  // and it is no board's end that carries its own.
  function offersClock(s, e) {
    const named = endNamed(s[`${e}-end`]);
    if (named === null) return false;
    const board = named.end.kind === 'board' || named.end.kind === 'bridge';
    return named.family.clock_hz === 0 && !(board && named.end.clock !== null);
  }
  // The clock= text the end E of state S passes, or '' for none.
  function clockEntry(s, e) {
    if (!offersClock(s, e)) return '';
    const clock = s[`${e}-clock`];
    if (clock === 'mhz') return s[`${e}-mhz`];
    return clock;
  }
  // Whether the end E of state S runs at the link's frequency: it names no
  // listed end and is no measured one (the core then says what it takes),
  // or its family takes a clock, it has none of its own and none is chosen.
  function takesFrequency(s, e) {
    const named = endNamed(s[`${e}-end`]);
    if (named === null) return !s[`${e}-end`].toLowerCase().startsWith(listing.measured);
    return named.family.clock_hz === 0 && named.end.clock === null && clockEntry(s, e) === '';
  }
  // The receiver models an end of FAMILY offers: its family's, then the
  // others (any model can be named, as an STM32F1's majority one).
  function receiversOf(family) {
    return [...family.receivers, ...listing.receivers.filter((r) => !family.receivers.includes(r))];
  }

  // Which fields each view reads; a field outside the current view is hidden
  // and not passed. The keys are the data-views groups of index.html; each
  // group but the frequency is an option's fields, shown where the core
  // takes that option. The frequency is no option: every view but a crystal
  // view reads it, unless its generator runs from a clock of its own or no
  // end of its link takes it (takesFrequency). An end's groups (a-mode,
  // b-clock, ...) are shown where the end picked offers them.
  const GROUPS = {
    frequency: (s) => !coreView(s).endsWith('-crystals') &&
      !(s.view === 'generator' && ownClock.has(s.generator)) &&
      !(applies('--end', s) && !ENDS.some((e) => takesFrequency(s, e))),
    'crystal-list': (s) => applies('--crystals', s),
    prescalers: (s) => applies('--pre', s),
    tolerance: (s) => applies('--tolerance', s),
    generator: (s) => applies('--generator', s),
    custom: (s) => applies('--oversampling', s),
    link: (s) => applies('--end', s),
  };
  // Each end's groups: a field shown where the end picked offers it; an end
  // the listing does not name shows its name alone.
  for (const e of ENDS) {
    const known = (s) => applies('--end', s) && endNamed(s[`${e}-end`]) !== null;
    const family = (s) => endNamed(s[`${e}-end`]).family;
    Object.assign(GROUPS, {
      [`${e}-mode`]: (s) => known(s) && family(s).modes.length > 1,
      [`${e}-clock`]: (s) => applies('--end', s) && offersClock(s, e),
      [`${e}-mhz`]: (s) => applies('--end', s) && offersClock(s, e) && s[`${e}-clock`] === 'mhz',
      [`${e}-setting`]: known,
      [`${e}-register`]: (s) => known(s) && s[`${e}-setting`] === 'register',
      [`${e}-tolerance`]: known,
      [`${e}-receiver`]: known,
    });
  }

  // The text fields (the generator's list among them), each with the group
  // whose views read it (null: every view), in the order of the address.
  const TEXT_FIELDS = new Map([
    ['frequency', 'frequency'], ['crystals', 'crystal-list'], ['bits', 'prescalers'], ['rates', null],
    ['tolerance', 'tolerance'], ['generator', 'generator'], ['oversampling', 'custom'],
    ['fraction', 'custom'], ['predivider', 'custom'], ['range-min', 'custom'], ['range-max', 'custom'],
    ...ENDS.flatMap((e) => END_FIELDS.map((f) => [`${e}-${f}`,
      { end: 'link', mhz: `${e}-mhz`, register: `${e}-register`, unit: `${e}-tolerance` }[f] || `${e}-${f}`])),
    ['frame-bits', 'link'], ['frame-parity', 'link'], ['frame-stop', 'link'],
  ]);
  // The fields whose text is a number or a list of numbers, in the
  // canonical form in a state.
  const NUMBER_FIELDS = new Set(['frequency', 'tolerance', 'a-mhz', 'b-mhz', 'a-tolerance', 'b-tolerance']);
  const NUMBER_LISTS = new Set(['crystals']);

  // The list separator of the decimal SEPARATOR, as the core lists it.
  const listSeparator = (separator) => listing.list_separator[separator === ',' ? 'comma' : 'other'];

  // FIELD's TEXT as a user gave it under the decimal SEPARATOR, in the
  // canonical form: the separator as a point and, in a list, the list's
  // separator as a comma. Any other text is kept as it is.
  function canonical(field, text, separator) {
    if (separator === '.') return text;
    if (NUMBER_LISTS.has(field)) {
      const list = listSeparator(separator);
      return text.replace(/[^]/g, (c) => (c === separator ? '.' : c === list ? ',' : c));
    }
    if (NUMBER_FIELDS.has(field)) return text.replaceAll(separator, '.');
    return text;
  }
  // The canonical TEXT of FIELD as it is shown and passed under the decimal
  // SEPARATOR: the reverse of canonical.
  function shown(field, text, separator) {
    if (separator === '.') return text;
    if (NUMBER_LISTS.has(field)) {
      const list = listSeparator(separator);
      return text.replace(/[.,]/g, (c) => (c === '.' ? separator : list));
    }
    if (NUMBER_FIELDS.has(field)) return text.replaceAll('.', separator);
    return text;
  }
  // An address's TEXT of FIELD, from a page of any language, in the
  // canonical form: a number with a comma and no point had the decimal
  // comma; a list with a semicolon was separated so.
  function fromAddress(field, text) {
    if (NUMBER_FIELDS.has(field) && text.includes(',') && !text.includes('.')) return text.replaceAll(',', '.');
    if (NUMBER_LISTS.has(field) && text.includes(';')) return canonical(field, text, ',');
    return text;
  }
  // The radio groups: the view, the generator's view and the link's view.
  const RADIO_FIELDS = ['view', 'mode', 'linkmode'];
  const ALL_FIELDS = [...RADIO_FIELDS, 'pre', ...TEXT_FIELDS.keys()];

  const shows = (group, state) => GROUPS[group](state);

  // Reads veltrano_generators' lines ("name\ttitle\tclock"): [{name, title}]
  // in order, and which of them take no frequency.
  function setGenerators(text) {
    ownClock.clear();
    return text.split('\n').filter(Boolean).map((line) => {
      const [name, title, clock] = line.split('\t');
      if (clock !== '0') ownClock.add(name);
      return { name, title };
    });
  }

  // What a field that holds a NUL shows: veltrano-table takes its arguments
  // as C strings, which a NUL would cut short.
  const NUL_MESSAGE = 'This value holds a NUL character (U+0000), which no value can hold: remove it.';

  // The first field passed for STATE whose text holds a NUL, or null.
  function nulField(state) {
    for (const [name, group] of TEXT_FIELDS) {
      if ((group === null || shows(group, state)) && state[name].includes('\0')) return name;
    }
    return null;
  }

  // The --end text of the end E of state S under the decimal SEPARATOR: its
  // name, then mode=, clock=, setting=, register=, tolerance= and
  // receiver= where the form offers them and they are given, separated as
  // a crystal list is.
  function endText(s, e, separator) {
    const field = (f) => s[`${e}-${f}`];
    const entries = [field('end')];
    const uses = (group) => shows(`${e}-${group}`, s);
    if (uses('mode') && field('mode') !== '') entries.push(`mode=${field('mode')}`);
    const clock = clockEntry(s, e);
    if (clock !== '') entries.push(`clock=${field('clock') === 'mhz' ? shown(`${e}-mhz`, clock, separator) : clock}`);
    const setting = field('setting');
    if (setting === 'register') {
      if (field('register') !== '') entries.push(`register=${field('register')}`);
    } else if (setting !== '') {
      entries.push(`setting=${setting}`);
    }
    if (field('tolerance') !== '') entries.push(`tolerance=${shown(`${e}-tolerance`, field('tolerance'), separator)}${field('unit')}`);
    if (uses('receiver') && field('receiver') !== '') entries.push(`receiver=${field('receiver')}`);
    return entries.join(listSeparator(separator));
  }

  // veltrano-table's arguments for STATE, with FORMAT ('--json', '--csv' or
  // a list of arguments in place of one, such as ['--code', 'c']) and the
  // decimal SEPARATOR.
  function argumentsOf(state, format, separator) {
    const args = ['--decimal-separator', separator, ...[format].flat()];
    const add = (...values) => args.push(...values);
    const uses = (group) => shows(group, state);
    const number = (name) => shown(name, state[name], separator);
    if (state.view === 'detail') add('--detail');
    if (state.view === 'generator') {
      add('--generator', state.generator);
      if (state.mode === 'detail') add('--detail');
      if (uses('custom')) {
        add('--oversampling', state.oversampling);
        add('--fraction-bits', state.fraction);
        add('--pre-divider', state.predivider);
        add('--range', `${state['range-min']}..${state['range-max']}`);
      }
    }
    if (uses('link')) {
      for (const e of ENDS) add('--end', endText(state, e, separator));
      add('--frame', `${state['frame-bits']}${state['frame-parity']}${state['frame-stop']}`);
    }
    if (uses('prescalers')) {
      add('--pre', state.pre);
      add('--bits', state.bits);
    }
    if (state.rates !== '') add('--rates', state.rates);
    if (uses('tolerance') && state.tolerance !== '') add('--tolerance', number('tolerance'));
    if (uses('crystal-list')) {
      add('--crystals');
      if (state.crystals !== '') add(number('crystals'));
    }
    // An empty frequency is left out: the core then says that it needs one.
    if (uses('frequency') && state.frequency !== '') add('--', number('frequency'));
    return args;
  }

  function stateToHash(state) {
    const params = new URLSearchParams();
    for (const name of ALL_FIELDS) params.set(name, state[name]);
    return `#${params}`;
  }

  // The values the field NAME can take in state S where the listing says
  // them (a choice of an end or of the frame), or null: any text.
  function listedChoices(s, name) {
    const frame = { 'frame-bits': listing.frame.data_bits.map(String), 'frame-parity': listing.frame.parity,
      'frame-stop': listing.frame.stop_bits }[name];
    if (frame) return frame;
    const [e, field] = [name[0], name.slice(2)];
    if (!ENDS.includes(e) || name[1] !== '-') return null;
    if (field === 'unit') return ['ppm', '%'];
    const named = endNamed(s[`${e}-end`]);
    if (named === null) return null;
    switch (field) {
      case 'mode': return ['', ...named.family.modes];
      case 'clock': return ['', ...named.end.clocks.map((c) => c.name), 'mhz'];
      case 'setting': return ['', 'best', ...named.family.drivers, 'register'];
      case 'receiver': return ['', ...receiversOf(named.family)];
      default: return null;
    }
  }

  // The fields of an end as --end's TEXT gives them, under the decimal
  // separator that its entries' separator shows, or null where the form
  // cannot hold it (a measured rate, a key it does not know).
  function endFields(e, text) {
    const comma = text.includes(';');
    const entries = text.split(comma ? ';' : ',');
    const fields = Object.fromEntries(END_FIELDS.map((f) => [`${e}-${f}`, '']));
    fields[`${e}-end`] = entries[0];
    fields[`${e}-unit`] = 'ppm';
    const named = endNamed(entries[0]);
    if (named === null) return null;
    for (const entry of entries.slice(1)) {
      const eq = entry.indexOf('=');
      const [key, value] = [entry.slice(0, eq), entry.slice(eq + 1)];
      const number = (v) => (comma ? v.replaceAll(',', '.') : v);
      if (eq < 0) return null;
      // A name in any letter case, as the command line takes it.
      const listedAs = (names) => names.find((n) => n.toLowerCase() === value.toLowerCase()) || value;
      if (key === 'mode') {
        fields[`${e}-mode`] = listedAs(named.family.modes);
      } else if (key === 'receiver') {
        fields[`${e}-receiver`] = listedAs(listing.receivers);
      } else if (key === 'setting') {
        fields[`${e}-setting`] = listedAs(['best', ...named.family.drivers]);
      } else if (key === 'register') {
        Object.assign(fields, { [`${e}-setting`]: 'register', [`${e}-register`]: value });
      } else if (key === 'clock') {
        const clock = named.end.clocks.find((c) => c.name === value.toLowerCase());
        Object.assign(fields, clock ? { [`${e}-clock`]: clock.name } : { [`${e}-clock`]: 'mhz', [`${e}-mhz`]: number(value) });
      } else if (key === 'tolerance') {
        const m = /^(.*?)(ppm|%)$/.exec(value);
        if (m === null) return null;
        Object.assign(fields, { [`${e}-tolerance`]: number(m[1]), [`${e}-unit`]: m[2] });
      } else {
        return null;
      }
    }
    return fields;
  }

  // The fields an address of an older page gave as one text each, as this
  // form's fields: {fields, unknown (the names whose text is no choice the
  // form offers)}.
  function olderFields(params) {
    const fields = {};
    const unknown = [];
    for (const e of ENDS) {
      const text = params.get(`end-${e}`);
      if (text === null || params.has(`${e}-end`)) continue;
      // A text the fields cannot hold (a measured rate=) is kept whole as
      // the end's name, for the core to read.
      const read = endFields(e, text) || { ...Object.fromEntries(END_FIELDS.map((f) => [`${e}-${f}`, ''])),
        [`${e}-end`]: text, [`${e}-unit`]: 'ppm' };
      Object.assign(fields, read);
    }
    const range = params.get('range');
    if (range !== null && range.includes('..')) {
      const cut = range.indexOf('..');
      Object.assign(fields, { 'range-min': range.slice(0, cut), 'range-max': range.slice(cut + 2) });
    }
    const frame = /^([0-9])([NEOneo])(1|1\.5|2)$/.exec(params.get('frame') || '');
    if (frame) Object.assign(fields, { 'frame-bits': frame[1], 'frame-parity': frame[2].toUpperCase(), 'frame-stop': frame[3] });
    else if (params.has('frame')) unknown.push('frame');
    return { fields, unknown };
  }

  // The state an address's HASH holds over DEFAULTS, and the names whose
  // value it gave was not one of CHOICES (name -> the values it can take;
  // "pre": the prescalers, a list of them or "none") nor of the listing's
  // (an end's and the frame's choices): {state, unknown}. A name the
  // address leaves out or gives an unknown choice keeps its default. Its
  // numbers may have a decimal comma (fromAddress); an older page's texts
  // of a link's end, the custom range and the frame are read into their
  // fields.
  function stateFromHash(hash, defaults, choices) {
    const params = new URLSearchParams(hash.replace(/^#/, ''));
    const state = { ...defaults };
    const older = olderFields(params);
    const unknown = [...older.unknown];
    for (const name of ALL_FIELDS) {
      const given = params.has(name) ? params.get(name) : older.fields[name];
      if (given === undefined) continue;
      const value = fromAddress(name, given);
      const listedHere = listedChoices(state, name);
      const known = name === 'pre'
        ? value === 'none' || value.split(',').every((pre) => choices.pre.includes(pre))
        : listedHere !== null ? listedHere.includes(value)
          : !(name in choices) || choices[name].includes(value);
      if (known) state[name] = value; else unknown.push(name);
      // Another end keeps none of the choices of the one before.
      if (known && name.endsWith('-end') && value !== defaults[name]) {
        for (const f of ['mode', 'clock', 'setting', 'receiver']) state[`${name[0]}-${f}`] = '';
      }
    }
    return { state, unknown };
  }

  // What a page opened with the UNKNOWN choices of stateFromHash says.
  const unknownChoicesMessage = (unknown) =>
    `The address holds a choice this page does not offer for ${unknown.join(', ')}: the default is shown instead.`;

  Object.assign(V, {
    GROUPS, TEXT_FIELDS, RADIO_FIELDS, ALL_FIELDS, NUL_MESSAGE, ENDS,
    applies, setGenerators, setViews, setListing, listed, endNamed, receiversOf, canonical, shown, nulField, argumentsOf,
    stateToHash, stateFromHash, unknownChoicesMessage,
  });
})(globalThis.Veltrano = globalThis.Veltrano || {});
