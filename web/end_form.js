// The link's ends as forms: the picker of a chip, board or generator (an
// ARIA combobox over the core's listing, form.js's listed()), and the
// choices each end offers (its modes, clocks, drivers and receivers) and
// the frame's, as <option>s made from the same listing. Every text goes into
// the page as plain text.
'use strict';
(function (V) {
  // MHz of HZ as the reader writes numbers: "84", "14,7456".
  const megahertz = (hz, separator) => V.shown('frequency', String(hz / 1e6), separator);

  // Fills SELECT with CHOICES ([value, label] each, or [label, [[value,
  // label]...]] for a group), keeping its value where it still has it,
  // else '' where it has that, else its first.
  function setOptions(select, choices) {
    const kept = select.value;
    select.replaceChildren();
    for (const [value, label] of choices) {
      if (Array.isArray(label)) {
        const group = document.createElement('optgroup');
        group.label = value;
        for (const [v, l] of label) group.appendChild(new Option(l, v));
        if (label.length > 0) select.appendChild(group);
      } else {
        select.appendChild(new Option(label, value));
      }
    }
    select.value = kept;
    if (select.selectedIndex < 0) select.value = '';
    if (select.selectedIndex < 0) select.selectedIndex = 0;
  }

  // The frame's three choices.
  function fillFrame(form) {
    const { frame } = V.listed();
    const parity = { N: 'N (none)', E: 'E (even)', O: 'O (odd)' };
    setOptions(form.elements['frame-bits'], frame.data_bits.map((b) => [String(b), String(b)]));
    setOptions(form.elements['frame-parity'], frame.parity.map((p) => [p, parity[p] || p]));
    setOptions(form.elements['frame-stop'], frame.stop_bits.map((s) => [s, s]));
    for (const name of ['frame-bits', 'frame-parity', 'frame-stop']) {
      form.elements[name].value = form.elements[name].dataset.default;
    }
  }

  // The choices of end E for the end named NAME, shown in the decimal
  // SEPARATOR; an end the listing does not name offers none (its fields
  // are hidden).
  function fillEnd(form, e, name, separator) {
    const named = V.endNamed(name);
    const about = document.getElementById(`${e}-end-about`);
    if (named === null) {
      about.textContent = '';
      return;
    }
    const { end, family } = named;
    about.textContent = [end.title, end.uart, `family ${family.name}`,
      end.clock && (end.kind === 'board' || end.kind === 'bridge') ? `its clock: ${end.clock.name}, ${megahertz(end.clock.hz, separator)} MHz` : '',
      family.clock_hz !== 0 ? `its own clock: ${megahertz(family.clock_hz, separator)} MHz` : '']
      .filter(Boolean).join('; ');
    const select = (f) => form.elements[`${e}-${f}`];
    setOptions(select('mode'), [['', 'any: the best setting of every mode'], ...family.modes.map((m) => [m, m])]);
    const own = end.clock
      ? `its own: ${end.clock.name} (${megahertz(end.clock.hz, separator)} MHz)`
      : 'the link\'s frequency';
    setOptions(select('clock'), [['', own],
      ...end.clocks.map((c) => [c.name, `${c.name} (${megahertz(c.hz, separator)} MHz)`]),
      ['mhz', 'typed in MHz']]);
    setOptions(select('setting'), [['', end.driver ? `its own: ${end.driver}` : 'its own: the best setting'],
      ['best', 'the best setting'], ...family.drivers.map((d) => [d, `driver ${d}`]),
      ['register', 'a register value']]);
    const others = V.receiversOf(family).slice(family.receivers.length);
    setOptions(select('receiver'), [
      ['', family.receivers.length > 0 ? 'the mode\'s own' : 'none known: choose one'],
      ...family.receivers.map((r) => [r, r]),
      ['Other models', others.map((r) => [r, r])]]);
  }

  // Makes INPUT (role=combobox) pick from the listbox LIST: typing filters
  // the listing's ends by name and title, ArrowDown and ArrowUp move through
  // them, Enter or a click picks one, Escape closes the list or goes back
  // to the end picked; leaving the field takes the name typed; a click
  // opens the list. COUNT says how many ends match. A pick sets
  // input.dataset.value and sends 'veltrano-pick' (bubbling) where it
  // changed it.
  function makePicker(input, list, count) {
    let shownItems = [];
    let active = -1;
    const kinds = { family: 'generator', chip: 'chip', board: 'board', bridge: 'USB bridge' };

    function close() {
      count.textContent = '';
      list.hidden = true;
      input.setAttribute('aria-expanded', 'false');
      input.removeAttribute('aria-activedescendant');
      active = -1;
    }
    function mark(n) {
      active = n;
      [...list.children].forEach((li, i) => li.setAttribute('aria-selected', String(i === n)));
      if (n < 0) { input.removeAttribute('aria-activedescendant'); return; }
      const li = list.children[n];
      input.setAttribute('aria-activedescendant', li.id);
      li.scrollIntoView({ block: 'nearest' });
    }
    function open() {
      const query = input.value.trim().toLowerCase();
      const words = query === (input.dataset.value || '').toLowerCase() ? [] : query.split(/\s+/).filter(Boolean);
      shownItems = V.listed().ends.filter((end) => {
        const text = `${end.name} ${end.title} ${end.uart} ${kinds[end.kind]}`.toLowerCase();
        return words.every((w) => text.includes(w));
      });
      list.replaceChildren(...shownItems.map((end, n) => {
        const li = document.createElement('li');
        li.id = `${input.id}-option-${n}`;
        li.setAttribute('role', 'option');
        li.setAttribute('aria-selected', 'false');
        const name = document.createElement('span');
        name.className = 'name';
        name.textContent = end.name;
        const about = document.createElement('span');
        about.className = 'title';
        about.textContent = `${kinds[end.kind]}: ${end.kind === 'bridge' ? `${end.uart} of ` : ''}${end.title}`;
        li.append(name, ' ', about);
        li.addEventListener('mousedown', (event) => { event.preventDefault(); pick(end.name); });
        return li;
      }));
      list.hidden = shownItems.length === 0;
      input.setAttribute('aria-expanded', String(shownItems.length > 0));
      count.textContent = shownItems.length === 1 ? '1 end matches.' : `${shownItems.length} ends match.`;
      mark(-1);
    }
    // Takes VALUE as the end picked: a listed name in any case as listed.
    function pick(value) {
      const named = V.endNamed(value.trim());
      const chosen = named ? named.end.name : value;
      close();
      input.value = chosen;
      if (chosen === input.dataset.value) return;
      input.dataset.value = chosen;
      input.dispatchEvent(new CustomEvent('veltrano-pick', { bubbles: true }));
    }

    input.addEventListener('input', open);
    input.addEventListener('click', () => { if (list.hidden) open(); });
    input.addEventListener('keydown', (event) => {
      const count = shownItems.length;
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        if (list.hidden) { open(); if (event.altKey) return; }
        if (shownItems.length === 0) return;
        const step = event.key === 'ArrowDown' ? 1 : -1;
        mark(active < 0 ? (step > 0 ? 0 : count - 1) : (active + step + count) % count);
      } else if (event.key === 'Enter') {
        event.preventDefault();
        if (!list.hidden && active >= 0) pick(shownItems[active].name); else pick(input.value);
      } else if (event.key === 'Escape') {
        if (!list.hidden) { event.preventDefault(); close(); } else input.value = input.dataset.value || '';
      }
    });
    input.addEventListener('blur', () => { if (input.value !== input.dataset.value) pick(input.value); else close(); });
  }

  // The attributes of the end template's elements that name an end's
  // fields ("E-clock"), and the placeholder's letter for E.
  const NAMING = ['id', 'name', 'for', 'aria-describedby', 'aria-controls', 'aria-labelledby', 'data-views'];

  // Fills each fieldset[data-end] of DOC with the fields of the one end
  // template (#end-fields), E in their names its letter, its legend and the
  // unit's label naming it, and the end's own defaults from its data-mode,
  // data-clock and data-mhz; before page.js reads the form.
  function makeEnds(doc) {
    const template = doc.getElementById('end-fields');
    for (const box of doc.querySelectorAll('fieldset[data-end]')) {
      const e = box.dataset.end;
      const letter = e.toUpperCase();
      const fields = template.content.cloneNode(true);
      for (const el of fields.querySelectorAll('*')) {
        for (const attr of NAMING) {
          const value = el.getAttribute(attr);
          if (value !== null) el.setAttribute(attr, value.replace(/(^| )E-/g, `$1${e}-`));
        }
      }
      fields.querySelector('legend').textContent = `End ${letter}`;
      fields.querySelector(`#${e}-unit`).setAttribute('aria-label', `Unit of the clock tolerance of end ${letter}`);
      if (box.dataset.mode) fields.querySelector(`#${e}-mode`).dataset.default = box.dataset.mode;
      if (box.dataset.clock) fields.querySelector(`#${e}-clock`).dataset.default = box.dataset.clock;
      if (box.dataset.mhz) fields.querySelector(`#${e}-mhz`).setAttribute('value', box.dataset.mhz);
      box.appendChild(fields);
    }
  }
  makeEnds(document);

  Object.assign(V, { fillFrame, fillEnd, makePicker });
})(globalThis.Veltrano = globalThis.Veltrano || {});
