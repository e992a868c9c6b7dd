import { afterEach, describe, expect, it, vi } from 'vitest';
import { installPageShortcuts, pageShortcut } from './pageShortcuts.js';

afterEach(() => {
  document.body.innerHTML = '';
});

// A page with the given markup; returns the element keys are pressed on.
function page(html) {
  document.body.innerHTML = html;
  return document.querySelector('[data-target]') ?? document.body;
}

const press = (target, init) => {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
};

describe('pageShortcut', () => {
  const FILTER = '<input data-page-filter aria-label="Filter">';
  it.each([
    ['Ctrl+N', '', { key: 'n', ctrlKey: true }, 'new-spool'],
    ['Ctrl+N with Caps Lock', '', { key: 'N', ctrlKey: true }, 'new-spool'],
    ['Ctrl+N with an unnamed key', '', { key: 'Unidentified', code: 'KeyN', ctrlKey: true }, 'new-spool'],
    ['Ctrl+N while typing in a field', '<input data-target>', { key: 'n', ctrlKey: true }, 'new-spool'],
    ['Ctrl+Shift+N', '', { key: 'N', ctrlKey: true, shiftKey: true }, null],
    ['Ctrl+Alt+N', '', { key: 'n', ctrlKey: true, altKey: true }, null],
    ['N alone', '', { key: 'n' }, null],
    ['Ctrl+N under an open dialog', '<div role="dialog" aria-modal="true"></div>', { key: 'n', ctrlKey: true }, null],
    ['"/" with a filter', FILTER, { key: '/' }, 'focus-filter'],
    ['"/" typed with Shift (German layout)', FILTER, { key: '/', shiftKey: true }, 'focus-filter'],
    ['"/" without a filter', '<input aria-label="anderes">', { key: '/' }, null],
    ['"/" while typing in a field', `${FILTER}<input data-target>`, { key: '/' }, null],
    ['"/" in a text area', `${FILTER}<textarea data-target></textarea>`, { key: '/' }, null],
    ['"/" under an open dialog', `${FILTER}<div role="dialog" aria-modal="true"></div>`, { key: '/' }, null],
    ['Ctrl+/', FILTER, { key: '/', ctrlKey: true }, null],
  ])('%s', (_name, html, init, expected) => {
    const target = page(html);
    let found;
    target.addEventListener('keydown', (event) => {
      found = pageShortcut(event, document);
    });
    press(target, init);
    expect(found).toBe(expected);
  });
});

describe('installPageShortcuts', () => {
  it('opens a new spool on Ctrl+N and cancels the key', () => {
    const onNewSpool = vi.fn();
    const stop = installPageShortcuts({ onNewSpool });
    const event = press(page(''), { key: 'n', ctrlKey: true });
    expect(onNewSpool).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(true);
    stop();
    press(document.body, { key: 'n', ctrlKey: true });
    expect(onNewSpool).toHaveBeenCalledTimes(1);
  });

  it('puts "/" into the filter as a focus, not as a character', () => {
    const stop = installPageShortcuts({ onNewSpool: vi.fn() });
    try {
      document.body.innerHTML = '<button>x</button><input data-page-filter value="alt">';
      const filter = document.querySelector('[data-page-filter]');
      document.querySelector('button').focus();
      const event = press(document.querySelector('button'), { key: '/' });
      expect(filter).toHaveFocus();
      expect(event.defaultPrevented).toBe(true);
      expect([filter.selectionStart, filter.selectionEnd]).toEqual([0, 3]);
    } finally {
      stop();
    }
  });

  it('leaves "/" alone on a page without a filter', () => {
    const stop = installPageShortcuts({ onNewSpool: vi.fn() });
    try {
      document.body.innerHTML = '<button>x</button>';
      document.querySelector('button').focus();
      const event = press(document.querySelector('button'), { key: '/' });
      expect(event.defaultPrevented).toBe(false);
      expect(document.querySelector('button')).toHaveFocus();
    } finally {
      stop();
    }
  });
});
