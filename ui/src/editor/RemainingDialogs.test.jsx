import { render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CorrectRemainingDialog, WeighDialog } from './RemainingDialogs.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { spoolRecord } from '../testing/spoolFixtures.js';

const SPOOL = spoolRecord(4, { name_en: 'Rot #1', weight_empty: 250, weight_remaining: 600 });

function show(Dialog, spool = SPOOL) {
  const onDone = vi.fn();
  const onClose = vi.fn();
  const user = userEvent.setup();
  render(<Dialog spool={spool} onDone={onDone} onClose={onClose} />);
  return { user, onDone, onClose };
}

afterEach(() => vi.restoreAllMocks());

describe('WeighDialog', () => {
  it.each([
    // typed, remaining shown, shown as below zero
    ['', '–', false],
    ['812', '562 g', false],
    ['812,5', '562,5 g', false],
    ['250', '0 g', false],
    ['249', '-1 g', true],
    ['viel', '–', false],
  ])('shows the empty weight and, for %j typed, the remaining weight %j', async (typed, remaining, negative) => {
    installFakeBridge();
    const { user } = show(WeighDialog);
    const dialog = within(screen.getByRole('dialog', { name: 'Spule wiegen' }));
    expect(dialog.getByText('Rot #1')).toBeInTheDocument();
    expect(dialog.getByText('Leergewicht').nextElementSibling).toHaveTextContent('250 g');
    if (typed) await user.type(dialog.getByLabelText('Gewicht auf der Waage (g)'), typed);
    const output = dialog.getByRole('status');
    expect(output).toHaveTextContent(remaining);
    expect(output.classList.contains('negative')).toBe(negative);
  });

  it.each([
    ['Wiegen', WeighDialog, 'Gewicht auf der Waage (g)'],
    ['Rest korrigieren', CorrectRemainingDialog, null],
  ])('"%s" opens with the caret in its field', (_name, Dialog, label) => {
    installFakeBridge();
    show(Dialog);
    const field = label ? screen.getByLabelText(label) : within(screen.getByRole('dialog')).getByRole('textbox');
    expect(field).toHaveFocus();
  });

  it('sends the gross weight and tells the host', async () => {
    const bridge = installFakeBridge({ weigh_spool: () => ({ ...SPOOL, weight_remaining: 562 }) });
    const { user, onDone } = show(WeighDialog);
    await user.type(screen.getByLabelText('Gewicht auf der Waage (g)'), '812');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(onDone).toHaveBeenCalledOnce());
    expect(bridge.invoked('weigh_spool')).toEqual([{ id: 4, gross: 812 }]);
  });

  it.each([
    ['nothing', '', 'Bitte das Gewicht in Gramm eingeben.'],
    ['below the empty weight', '249,9', 'Das Gewicht liegt unter dem Leergewicht der Spule (250 g).'],
    ['a negative weight', '-5', 'Bitte das Gewicht in Gramm eingeben.'],
  ])('sends nothing for %s', async (_name, typed, message) => {
    const bridge = installFakeBridge();
    const { user, onDone } = show(WeighDialog);
    const field = screen.getByLabelText('Gewicht auf der Waage (g)');
    if (typed) await user.type(field, typed);
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(field).toHaveAccessibleDescription(message);
    expect(field).toHaveAttribute('aria-invalid', 'true');
    expect(bridge.invoked('weigh_spool')).toEqual([]);
    expect(onDone).not.toHaveBeenCalled();
  });

  it('leaves the check to the backend when the empty weight is unknown, and shows its refusal', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const refusal = 'Spule 4 hat kein Leergewicht';
    const bridge = installFakeBridge({
      weigh_spool: () => {
        throw refusal;
      },
    });
    const { user, onDone } = show(WeighDialog, { ...SPOOL, weight_empty: null });
    expect(screen.getByText('Leergewicht').nextElementSibling).toHaveTextContent('unbekannt');
    await user.type(screen.getByLabelText('Gewicht auf der Waage (g)'), '100');
    expect(screen.getByRole('status')).toHaveTextContent('–');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(refusal);
    expect(bridge.invoked('weigh_spool')).toEqual([{ id: 4, gross: 100 }]);
    expect(screen.getByLabelText('Gewicht auf der Waage (g)')).toHaveValue('100');
    expect(onDone).not.toHaveBeenCalled();
  });

  it.each([
    ['Abbrechen', (user) => user.click(screen.getByRole('button', { name: 'Abbrechen' }))],
    ['×', (user) => user.click(screen.getByRole('button', { name: 'Schließen' }))],
    ['Escape', (user) => user.keyboard('{Escape}')],
  ])('closes with %s and sends nothing', async (_name, close) => {
    const bridge = installFakeBridge();
    const { user, onClose } = show(WeighDialog);
    await user.type(screen.getByLabelText('Gewicht auf der Waage (g)'), '812');
    await close(user);
    expect(onClose).toHaveBeenCalledOnce();
    expect(bridge.calls).toEqual([]);
  });
});

describe('CorrectRemainingDialog', () => {
  it('starts from the remaining weight and sends the corrected one', async () => {
    const bridge = installFakeBridge({ set_remaining: () => null });
    const { user, onDone } = show(CorrectRemainingDialog, { ...SPOOL, weight_remaining: 600.5 });
    const field = screen.getByLabelText('Rest (g)');
    expect(field).toHaveValue('600,5');
    expect(screen.getByText('Bisher').nextElementSibling).toHaveTextContent('600,5 g');
    await user.clear(field);
    await user.type(field, '0');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(onDone).toHaveBeenCalledOnce());
    expect(bridge.invoked('set_remaining')).toEqual([{ id: 4, grams: 0 }]);
  });

  it.each([['-1'], [''], ['zwölf']])('refuses %j', async (typed) => {
    const bridge = installFakeBridge();
    const { user } = show(CorrectRemainingDialog);
    const field = screen.getByLabelText('Rest (g)');
    await user.clear(field);
    if (typed) await user.type(field, typed);
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(field).toHaveAccessibleDescription('Bitte den Rest in Gramm eingeben (0 oder mehr).');
    expect(bridge.invoked('set_remaining')).toEqual([]);
  });
});
