// The page's own keys. Ctrl+N opens "Neue Spule" from any page; "/" puts the
// caret into the shown page's filter, the element marked data-page-filter,
// and does nothing on a page without one. Neither acts while a modal dialog
// covers the page, and "/" is left alone while the user types in a field.

export const PAGE_FILTER_SELECTOR = '[data-page-filter]';

// GTK hands some keys over without a name WebKit knows (Shift+Tab arrives as
// ISO_Left_Tab, reported "Unidentified"); the physical key still tells them.
export function keyName(event) {
  const key = typeof event.key === 'string' ? event.key : '';
  if (key === '' || key === 'Unidentified' || key === 'ISO_Left_Tab') {
    const code = event.code ?? '';
    return code.startsWith('Key') ? code.slice(3).toLowerCase() : code;
  }
  return key;
}

function isTyping(target) {
  return (
    target instanceof Element &&
    target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]') !== null
  );
}

// 'new-spool', 'focus-filter' or null for a keydown event in doc.
export function pageShortcut(event, doc = document) {
  if (event.defaultPrevented || event.altKey || event.metaKey) return null;
  if (doc.querySelector('[aria-modal="true"]')) return null;
  const key = keyName(event);
  if (event.ctrlKey && !event.shiftKey && key.toLowerCase() === 'n') return 'new-spool';
  if (!event.ctrlKey && key === '/' && !isTyping(event.target) && doc.querySelector(PAGE_FILTER_SELECTOR)) {
    return 'focus-filter';
  }
  return null;
}

// Listens on the window; returns a function that stops listening.
export function installPageShortcuts({ onNewSpool }, win = window) {
  const doc = win.document;
  const onKeyDown = (event) => {
    const shortcut = pageShortcut(event, doc);
    if (!shortcut) return;
    event.preventDefault();
    if (shortcut === 'new-spool') {
      onNewSpool();
    } else {
      const filter = doc.querySelector(PAGE_FILTER_SELECTOR);
      filter.focus();
      filter.select?.();
    }
  };
  win.addEventListener('keydown', onKeyDown);
  return () => win.removeEventListener('keydown', onKeyDown);
}
