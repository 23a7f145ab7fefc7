// The form's model, with nothing of the page in it: the state as plain texts,
// the fields each view reads, the address that holds a state and
// veltrano-table's arguments for one. A state is one text per name: the
// radio groups' values, the prescalers as "64,16" or "none", and each text
// field's value.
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

  // Which fields each view reads; a field outside the current view is hidden
  // and not passed. The keys are the data-views groups of index.html; each
  // group but the frequency is an option's fields, shown where the core
  // takes that option. The frequency is no option: every view but a crystal
  // view reads it, unless its generator runs from a clock of its own.
  const GROUPS = {
    frequency: (s) => !coreView(s).endsWith('-crystals') &&
      !(s.view === 'generator' && ownClock.has(s.generator)),
    'crystal-list': (s) => applies('--crystals', s),
    prescalers: (s) => applies('--pre', s),
    tolerance: (s) => applies('--tolerance', s),
    generator: (s) => applies('--generator', s),
    custom: (s) => applies('--oversampling', s),
    link: (s) => applies('--end', s),
  };

  // The text fields (the generator's list among them), each with the group
  // whose views read it (null: every view), in the order of the address.
  const TEXT_FIELDS = new Map([
    ['frequency', 'frequency'], ['crystals', 'crystal-list'], ['bits', 'prescalers'], ['rates', null],
    ['tolerance', 'tolerance'], ['generator', 'generator'], ['oversampling', 'custom'],
    ['fraction', 'custom'], ['predivider', 'custom'], ['range', 'custom'],
    ['end-a', 'link'], ['end-b', 'link'], ['frame', 'link'],
  ]);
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

  // veltrano-table's arguments for STATE, with FORMAT ('--json', '--csv' or
  // a list of arguments in place of one, such as ['--code', 'c']) and the
  // decimal SEPARATOR.
  function argumentsOf(state, format, separator) {
    const args = ['--decimal-separator', separator, ...[format].flat()];
    const add = (...values) => args.push(...values);
    const uses = (group) => shows(group, state);
    if (state.view === 'detail') add('--detail');
    if (state.view === 'generator') {
      add('--generator', state.generator);
      if (state.mode === 'detail') add('--detail');
      if (uses('custom')) {
        add('--oversampling', state.oversampling);
        add('--fraction-bits', state.fraction);
        add('--pre-divider', state.predivider);
        add('--range', state.range);
      }
    }
    if (uses('link')) {
      add('--end', state['end-a']);
      add('--end', state['end-b']);
      add('--frame', state.frame);
    }
    if (uses('prescalers')) {
      add('--pre', state.pre);
      add('--bits', state.bits);
    }
    if (state.rates !== '') add('--rates', state.rates);
    if (uses('tolerance') && state.tolerance !== '') add('--tolerance', state.tolerance);
    if (uses('crystal-list')) {
      add('--crystals');
      if (state.crystals !== '') add(state.crystals);
    }
    // An empty frequency is left out: a link whose ends give their clocks takes none.
    if (uses('frequency') && state.frequency !== '') add('--', state.frequency);
    return args;
  }

  function stateToHash(state) {
    const params = new URLSearchParams();
    for (const name of ALL_FIELDS) params.set(name, state[name]);
    return `#${params}`;
  }

  // The state an address's HASH holds over DEFAULTS, and the names whose
  // value it gave was not one of CHOICES (name -> the values it can take;
  // "pre": the prescalers, a list of them or "none"): {state, unknown}. A
  // name the address leaves out or gives an unknown choice keeps its default.
  function stateFromHash(hash, defaults, choices) {
    const params = new URLSearchParams(hash.replace(/^#/, ''));
    const state = { ...defaults };
    const unknown = [];
    for (const name of ALL_FIELDS) {
      if (!params.has(name)) continue;
      const value = params.get(name);
      const known = name === 'pre'
        ? value === 'none' || value.split(',').every((pre) => choices.pre.includes(pre))
        : !(name in choices) || choices[name].includes(value);
      if (known) state[name] = value; else unknown.push(name);
    }
    return { state, unknown };
  }

  // What a page opened with the UNKNOWN choices of stateFromHash says.
  const unknownChoicesMessage = (unknown) =>
    `The address holds a choice this page does not offer for ${unknown.join(', ')}: the default is shown instead.`;

  Object.assign(V, {
    GROUPS, TEXT_FIELDS, RADIO_FIELDS, ALL_FIELDS, NUL_MESSAGE,
    applies, setGenerators, setViews, nulField, argumentsOf, stateToHash, stateFromHash, unknownChoicesMessage,
  });
})(globalThis.Veltrano = globalThis.Veltrano || {});
