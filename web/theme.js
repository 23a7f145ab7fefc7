// The page's theme: light, dark or the system's. Loaded in the head, before
// the body is parsed, so that the first paint already has the theme kept
// (shell.css reads <html data-theme>: "light" or "dark"; none: the
// system's). Once the page is parsed it wires the header's choice (radios
// named "theme"). The choice is kept in localStorage where the browser lets
// the page have it; where it throws (a page from the disk may be refused
// storage) the choice holds for this visit only.
'use strict';
(function () {
  const KEY = 'veltrano-theme';
  const THEMES = ['system', 'light', 'dark'];

  // The choice kept, or 'system'.
  function kept() {
    try {
      const value = localStorage.getItem(KEY);
      return THEMES.includes(value) ? value : 'system';
    } catch {
      return 'system';
    }
  }

  function keep(theme) {
    try {
      if (theme === 'system') localStorage.removeItem(KEY); else localStorage.setItem(KEY, theme);
    } catch {
      // Not kept: the choice holds until the page is left.
    }
  }

  function apply(theme) {
    if (theme === 'system') delete document.documentElement.dataset.theme;
    else document.documentElement.dataset.theme = theme;
  }

  apply(kept());

  document.addEventListener('DOMContentLoaded', () => {
    const radios = document.querySelectorAll('input[name="theme"]');
    const theme = document.documentElement.dataset.theme || 'system';
    for (const radio of radios) {
      radio.checked = radio.value === theme;
      radio.addEventListener('change', () => {
        if (!radio.checked) return;
        apply(radio.value);
        keep(radio.value);
      });
    }
  });
})();
