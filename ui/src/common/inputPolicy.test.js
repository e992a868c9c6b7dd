import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installInputPolicy } from './inputPolicy.js';

const FIELD_POLICY = {
  'aria-autocomplete': 'none',
  autocorrect: 'off',
  autocapitalize: 'off',
  spellcheck: 'false',
  autocomplete: 'new-password',
};

function expectFieldPolicy(element) {
  for (const [name, value] of Object.entries(FIELD_POLICY)) {
    expect(element.getAttribute(name), `${element.tagName} ${name}`).toBe(value);
  }
}

// MutationObserver callbacks run as microtasks.
const observerTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

let uninstall;
let host;

beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
});

afterEach(() => {
  uninstall?.();
  uninstall = undefined;
  host.remove();
});

describe('input policy', () => {
  it('covers the fields present when it is installed', () => {
    host.innerHTML = '<form><input type="text"><textarea></textarea></form><input type="number">';
    uninstall = installInputPolicy(document);
    expect(host.querySelector('form')).toHaveAttribute('autocomplete', 'off');
    host.querySelectorAll('input, textarea').forEach(expectFieldPolicy);
  });

  it('covers fields added later, alone or deep inside a new subtree', async () => {
    uninstall = installInputPolicy(document);
    const lone = document.createElement('input');
    host.appendChild(lone);
    const dialog = document.createElement('div');
    dialog.innerHTML = '<section><form><label>Hersteller <input></label><textarea></textarea></form></section>';
    host.appendChild(dialog);
    await observerTurn();

    expectFieldPolicy(lone);
    expect(dialog.querySelector('form')).toHaveAttribute('autocomplete', 'off');
    dialog.querySelectorAll('input, textarea').forEach(expectFieldPolicy);
  });

  it('applies again when a field receives the focus', () => {
    uninstall = installInputPolicy(document);
    const field = document.createElement('input');
    host.appendChild(field);
    field.setAttribute('spellcheck', 'true');
    field.setAttribute('autocomplete', 'on');
    field.focus();
    expectFieldPolicy(field);
  });

  it('leaves other elements alone', async () => {
    uninstall = installInputPolicy(document);
    host.innerHTML = '<button>Speichern</button><select><option>PLA</option></select>';
    await observerTurn();
    for (const element of host.querySelectorAll('button, select')) {
      expect(element.hasAttribute('autocomplete')).toBe(false);
      expect(element.hasAttribute('spellcheck')).toBe(false);
    }
  });
});
