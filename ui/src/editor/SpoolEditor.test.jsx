import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import SpoolEditor from './SpoolEditor.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { templateItem } from '../testing/templateFixtures.js';
import { journalEvent } from '../testing/usageFixtures.js';

const stored = {
  id: 4,
  manufacturer: 'Bambu Lab',
  name_en: 'PLA #1',
  name_de: null,
  type: 'PLA Basic',
  color: '#ff0000',
  color_name_en: 'Red',
  color_name_de: 'Rot',
  color_code: null,
  colors: [],
  diameter: 1.75,
  weight_total: 1000,
  weight_empty: 250,
  weight_remaining: 300,
  location: 'Regal 1',
  in_stock_spools: 0,
  in_stock_refills: 2,
  price: null,
  purchase_date: null,
};

function catalogue(...templates) {
  return installFakeBridge({ get_journal: () => [], get_custom_templates: () => templates });
}

function openEditor(props = {}) {
  const onSave = vi.fn();
  const onClose = vi.fn();
  const user = userEvent.setup();
  render(<SpoolEditor spoolToEdit={null} onSave={onSave} onClose={onClose} {...props} />);
  return { onSave, onClose, user };
}

afterEach(() => vi.useRealTimers());

describe('SpoolEditor modes', () => {
  it('offers templates and clearing for a new spool', async () => {
    catalogue();
    openEditor();
    expect(screen.getByRole('dialog', { name: 'Neue Spule hinzufügen' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Vorlage auswählen' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '↺ Felder leeren' })).toHaveAttribute('title', 'Alle Felder zurücksetzen');
    expect(screen.getByRole('button', { name: 'Spule', pressed: true })).toBeInTheDocument();
    expect(screen.getByLabelText('Farbton')).toHaveValue('#000000');
  });

  it('edits a record without templates or clearing, filled from the record', async () => {
    catalogue();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 6, 14, 12));
    openEditor({ spoolToEdit: stored });
    expect(screen.getByRole('dialog', { name: 'Spule bearbeiten' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Vorlage auswählen' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '↺ Felder leeren' })).not.toBeInTheDocument();
    expect(screen.getByLabelText('Hersteller')).toHaveValue('Bambu Lab');
    expect(screen.getByLabelText('Material')).toHaveValue('PLA Basic');
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('PLA #1');
    expect(screen.getByText('Auto: PLA Basic #?')).toBeInTheDocument();
    // Shown as a German date; the form keeps it ISO (see the date tests below).
    expect(screen.getByLabelText('Kaufdatum')).toHaveValue('14.07.2025');
    expect(screen.getByRole('button', { name: 'Refill', pressed: true })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Spule', pressed: false })).toBeInTheDocument();
  });

  it('shows a gradient square and "mehrfarbig" for several colours', () => {
    catalogue();
    openEditor({ spoolToEdit: { ...stored, colors: ['#ff0000', '#00ff00', '#0000ff'] } });
    expect(screen.getByLabelText('Farbton')).toBeDisabled();
    expect(screen.getByLabelText('Farbton')).toHaveValue('mehrfarbig');
    expect(screen.getByTestId('multicolour-square').style.background).toContain('linear-gradient(to bottom right');
    expect(screen.queryByLabelText('Farbwähler')).not.toBeInTheDocument();
  });

  it('writes the colour from the text field and from the picker', async () => {
    catalogue();
    const { onSave, user } = openEditor();
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.type(screen.getByLabelText('Material'), 'PLA');
    fireEvent.input(screen.getByLabelText('Farbwähler'), { target: { value: '#aabbcc' } });
    expect(screen.getByLabelText('Farbton')).toHaveValue('#aabbcc');
    await user.clear(screen.getByLabelText('Farbton'));
    await user.type(screen.getByLabelText('Farbton'), 'rot');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ color: 'rot' }));
  });
});

describe('SpoolEditor saving', () => {
  it('hands the whole form to the host and stays open', async () => {
    catalogue();
    const { onSave, onClose, user } = openEditor();
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.type(screen.getByLabelText('Material'), 'PETG');
    await user.type(screen.getByLabelText('Preis (€)'), '19.99');
    await user.click(screen.getByRole('button', { name: 'Refill' }));
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    await user.type(screen.getByLabelText('Durchmesser (mm)'), '1.75');
    await user.type(screen.getByLabelText('Füllgewicht (g)'), '1000');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(onSave.mock.calls[0][0]).toMatchObject({
      manufacturer: 'Prusa',
      material: 'PETG',
      price: 19.99,
      is_refill: true,
      diameter: 1.75,
      initial_weight: 1000,
      empty_weight: 0,
    });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: 'Neue Spule hinzufügen' })).toBeInTheDocument();
  });

  it('submits with the Enter key in a field', async () => {
    catalogue();
    const { onSave, user } = openEditor({ spoolToEdit: stored });
    await user.type(screen.getByLabelText('Lagerort'), ' oben{Enter}');
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ location: 'Regal 1 oben', id: 4 }));
  });

  it.each([
    ['an empty material', async (user) => user.type(screen.getByLabelText('Hersteller'), 'Prusa'), 'Material'],
    ['a price off its step', async (user) => {
      await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
      await user.type(screen.getByLabelText('Material'), 'PLA');
      await user.type(screen.getByLabelText('Preis (€)'), '1.005');
    }, 'Preis (€)'],
    ['a fill weight with decimals', async (user) => {
      await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
      await user.type(screen.getByLabelText('Material'), 'PLA');
      await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
      await user.type(screen.getByLabelText('Füllgewicht (g)'), '1000.5');
    }, 'Füllgewicht (g)'],
  ])('is refused with %s', async (_name, fill, offending) => {
    catalogue();
    const { onSave, user } = openEditor();
    await fill(user);
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave).not.toHaveBeenCalled();
    // The web view also focuses the field and shows its hint; jsdom only refuses.
    expect(screen.getByLabelText(offending)).toBeInvalid();
    expect(screen.getByLabelText('Hersteller')).toBeValid();
  });

  it.each([['21,99'], ['21.99']])('takes the price typed as %j', async (typed) => {
    catalogue();
    const { onSave, user } = openEditor();
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.type(screen.getByLabelText('Material'), 'PLA');
    await user.type(screen.getByLabelText('Preis (€)'), typed);
    expect(screen.getByLabelText('Preis (€)')).toBeValid();
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[0][0].price).toBe(21.99);
  });

  it('shows a stored number with a decimal comma', async () => {
    catalogue();
    const { user } = openEditor({ spoolToEdit: { ...stored, price: 21.99, diameter: 1.75 } });
    expect(screen.getByLabelText('Preis (€)')).toHaveValue('21,99');
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    expect(screen.getByLabelText('Durchmesser (mm)')).toHaveValue('1,75');
  });

  it('marks a number field with its reason only once a save was tried, and only that field', async () => {
    catalogue();
    const { onSave, user } = openEditor();
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.type(screen.getByLabelText('Material'), 'PLA');
    await user.type(screen.getByLabelText('Preis (€)'), '21,9x');
    expect(screen.getByLabelText('Preis (€)')).not.toHaveAttribute('aria-invalid');
    expect(screen.queryByText('Bitte eine Zahl eingeben, z. B. 21,99.')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Preis (€)')).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByLabelText('Preis (€)')).toHaveAccessibleDescription('Bitte eine Zahl eingeben, z. B. 21,99.');
    const others = screen.getAllByRole('textbox').filter((field) => field.id !== 'spool-price');
    for (const field of others) expect(field).not.toHaveAttribute('aria-invalid');
    await user.type(screen.getByLabelText('Preis (€)'), '{Backspace}9');
    expect(screen.getByLabelText('Preis (€)')).not.toHaveAttribute('aria-invalid');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[0][0].price).toBe(21.99);
  });

  it('sends an emptied diameter as not-a-number', async () => {
    catalogue();
    const { onSave, user } = openEditor({ spoolToEdit: stored });
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    await user.clear(screen.getByLabelText('Durchmesser (mm)'));
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[0][0].diameter).toBeNaN();
  });

  it('closes the specifications and clears every field', async () => {
    catalogue();
    const { user } = openEditor();
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.click(screen.getByRole('button', { name: 'Refill' }));
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    expect(screen.getByLabelText('Durchmesser (mm)')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '↺ Felder leeren' }));
    expect(screen.getByLabelText('Hersteller')).toHaveValue('');
    expect(screen.getByRole('button', { name: 'Spule', pressed: true })).toBeInTheDocument();
    expect(screen.queryByLabelText('Durchmesser (mm)')).not.toBeInTheDocument();
  });
});

describe('SpoolEditor stock counts', () => {
  it.each([
    ['Volle Spulen im Lager', 'Ungeöffnete volle Spulen im Regal, zusätzlich zu dieser Spule.'],
    ['Refills im Lager', 'Ungeöffnete Refills im Regal, zusätzlich zu dieser Spule.'],
  ])('"%s" says what it counts', (label, sentence) => {
    catalogue();
    openEditor({ spoolToEdit: stored });
    expect(screen.getByLabelText(label)).toHaveAccessibleDescription(sentence);
  });
});

describe('SpoolEditor "Lagerort"', () => {
  const places = ['Keller', 'Regal 1', 'Regal 2', 'Trockenbox'];
  const placesShown = () => within(screen.getByRole('listbox', { name: 'Benutzte Lagerorte' })).getAllByRole('option').map((o) => o.textContent);

  it('offers the places already used, narrowed by typing, and a click completes the field', async () => {
    installFakeBridge({ get_journal: () => [], get_custom_templates: () => [], get_locations: () => places });
    const { onSave, user } = openEditor({ spoolToEdit: { ...stored, location: '' } });
    const field = screen.getByRole('combobox', { name: 'Lagerort' });
    await user.click(field);
    await waitFor(() => expect(placesShown()).toEqual(places));
    await user.type(field, 'reg');
    expect(placesShown()).toEqual(['Regal 1', 'Regal 2']);
    await user.click(screen.getByRole('option', { name: 'Regal 2' }));
    expect(field).toHaveValue('Regal 2');
    expect(screen.queryByRole('listbox', { name: 'Benutzte Lagerorte' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[0][0].location).toBe('Regal 2');
  });

  it('completes with the arrow keys and Enter; Escape closes only the list; a new place is kept as typed', async () => {
    installFakeBridge({ get_journal: () => [], get_custom_templates: () => [], get_locations: () => places });
    const { onSave, onClose, user } = openEditor({ spoolToEdit: { ...stored, location: '' } });
    const field = screen.getByRole('combobox', { name: 'Lagerort' });
    await user.click(field);
    await waitFor(() => expect(placesShown()).toHaveLength(4));
    await user.keyboard('t{ArrowDown}{Enter}');
    expect(field).toHaveValue('Trockenbox');
    expect(onSave).not.toHaveBeenCalled();
    await user.clear(field);
    await user.keyboard('Dachboden');
    expect(screen.queryByRole('listbox', { name: 'Benutzte Lagerorte' })).not.toBeInTheDocument();
    await user.keyboard('{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}k');
    expect(placesShown()).toEqual(['Keller', 'Trockenbox']);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox', { name: 'Benutzte Lagerorte' })).not.toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard('{ArrowDown}');
    expect(placesShown()).toEqual(['Keller', 'Trockenbox']);
    await user.keyboard('{Escape}');
    await user.keyboard('eller-Ecke{Enter}');
    expect(onSave.mock.calls[0][0].location).toBe('keller-Ecke');
  });
});

describe('SpoolEditor purchase date and colour text', () => {
  it('shows the purchase date as a German date and hands it on as ISO', async () => {
    catalogue();
    const { onSave, user } = openEditor({ spoolToEdit: { ...stored, purchase_date: '2026-12-15' } });
    const field = screen.getByLabelText('Kaufdatum');
    expect(field).toHaveValue('15.12.2026');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[0][0].purchase_date).toBe('2026-12-15');

    await user.clear(field);
    await user.type(field, '03042027');
    expect(field).toHaveValue('03.04.2027');
    await user.click(screen.getByRole('button', { name: 'Kalender öffnen' }));
    expect(screen.getByRole('group', { name: 'Kalender' })).toHaveTextContent('April 2027');
    await user.click(screen.getByRole('button', { name: '30.04.2027' }));
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[1][0].purchase_date).toBe('2027-04-30');
  });

  it('is refused with a purchase date that does not exist', async () => {
    catalogue();
    const { onSave, user } = openEditor({ spoolToEdit: stored });
    await user.clear(screen.getByLabelText('Kaufdatum'));
    await user.type(screen.getByLabelText('Kaufdatum'), '30022027');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Kaufdatum')).toBeInvalid();
  });

  it('closes the calendar with the first Escape and the editor with the second', async () => {
    catalogue();
    const { onClose, user } = openEditor();
    await user.click(screen.getByRole('button', { name: 'Kalender öffnen' }));
    expect(screen.getByRole('group', { name: 'Kalender' })).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('group', { name: 'Kalender' })).not.toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows a colour written without "#" as that colour and keeps its text', async () => {
    catalogue();
    const { onSave, user } = openEditor({ spoolToEdit: { ...stored, color: '00AE42' } });
    expect(screen.getByLabelText('Farbwähler')).toHaveValue('#00ae42');
    expect(screen.getByLabelText('Farbton')).toHaveValue('00AE42');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(onSave.mock.calls[0][0].color).toBe('00AE42');
  });

  it.each([
    ['#FFFDE7', true],
    ['#1d4ed8', false],
  ])('rings the colour picker of %s on a light card: %s', (color, ringed) => {
    catalogue();
    openEditor({ spoolToEdit: { ...stored, color } });
    expect(screen.getByLabelText('Farbwähler').classList.contains('swatch-ring-light')).toBe(ringed);
  });
});

describe('SpoolEditor closing', () => {
  it.each([
    ['×', (user) => user.click(screen.getByRole('button', { name: '×' }))],
    ['Abbrechen', (user) => user.click(screen.getByRole('button', { name: 'Abbrechen' }))],
    ['Escape', (user) => user.keyboard('{Escape}')],
    ['the dimmed layer', (user) => user.click(screen.getByRole('dialog').parentElement)],
  ])('closes with %s', async (_name, act) => {
    catalogue();
    const { onClose, onSave, user } = openEditor();
    await act(user);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSave).not.toHaveBeenCalled();
  });

  it('is not closed by clicks inside the dialog or on the picker background', async () => {
    catalogue();
    const { onClose, user } = openEditor();
    await user.click(screen.getByText('Filament'));
    await user.click(screen.getByRole('button', { name: 'Vorlage auswählen' }));
    const picker = await screen.findByRole('dialog', { name: 'Vorlage auswählen' });
    await user.click(picker.parentElement);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: 'Vorlage auswählen' })).toBeInTheDocument();
  });

  it('suppresses the default action of Escape; the first closes the picker, the second the editor', async () => {
    catalogue();
    const { onClose, user } = openEditor();
    await user.click(screen.getByRole('button', { name: 'Vorlage auswählen' }));
    const first = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    window.dispatchEvent(first);
    expect(first.defaultPrevented).toBe(true);
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Vorlage auswählen' })).not.toBeInTheDocument());
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

const black = templateItem({ id: 11 });
const galaxy = {
  ...black,
  id: 12,
  manufacturer: 'Eigenbau',
  name: 'Galaxy',
  material: 'PLA',
  color_name_en: 'Galaxy',
  color_name_de: 'Galaxy',
  color: '',
  colors: ['#111111', '#7777ff'],
  initial_weight: 750,
  price: 29.5,
  is_system: false,
};

async function openPicker(user) {
  await user.click(screen.getByRole('button', { name: 'Vorlage auswählen' }));
  return screen.findByRole('dialog', { name: 'Vorlage auswählen' });
}

describe('TemplatePicker in the editor', () => {
  it('lists, filters and chooses a template, keeping the spool fields', async () => {
    const bridge = catalogue(black, galaxy, { ...black, id: 13, color_name_en: 'Gone', deprecated: true });
    const { user } = openEditor();
    await user.type(screen.getByLabelText('Spulen-Label (optional)'), 'Meine');
    await user.type(screen.getByLabelText('Lagerort'), 'Keller');
    await user.click(screen.getByRole('button', { name: 'Refill' }));
    const picker = await openPicker(user);
    const search = within(picker).getByPlaceholderText('Suchen (Hersteller, Material, eigene)...');
    expect(search).toHaveFocus();
    expect(await within(picker).findByText('Bambu Lab · Black (Schwarz) · PLA Basic · Ø1,75 mm · 1 kg')).toBeInTheDocument();
    expect(within(picker).getByText('Eigenbau · Galaxy · PLA · Ø1,75 mm · 750 g')).toBeInTheDocument();
    expect(within(picker).queryByText(/Gone/)).not.toBeInTheDocument();
    expect(within(picker).getAllByRole('button', { name: 'Vorlage löschen' })).toHaveLength(1);

    await user.type(search, 'meine');
    expect(within(picker).queryByText(/Black/)).not.toBeInTheDocument();
    await user.clear(search);
    await user.type(search, 'nichts');
    expect(within(picker).getByText('Keine Vorlagen gefunden.')).toBeInTheDocument();
    await user.clear(search);
    await user.type(search, ' SCHWARZ ');
    await user.click(within(picker).getByText(/Black \(Schwarz\)/));

    expect(screen.queryByRole('dialog', { name: 'Vorlage auswählen' })).not.toBeInTheDocument();
    expect(screen.getByLabelText('Hersteller')).toHaveValue('Bambu Lab');
    expect(screen.getByLabelText('Material')).toHaveValue('PLA Basic');
    expect(screen.getByLabelText('Farbe (DE)')).toHaveValue('Schwarz');
    expect(screen.getByLabelText('Farbcode (optional)')).toHaveValue('10101');
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('Meine');
    expect(screen.getByLabelText('Lagerort')).toHaveValue('Keller');
    expect(screen.getByRole('button', { name: 'Refill', pressed: true })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    expect(screen.getByLabelText('Füllgewicht (g)')).toHaveValue('1000');

    // The search text is gone at the next opening.
    const again = await openPicker(user);
    expect(within(again).getByPlaceholderText('Suchen (Hersteller, Material, eigene)...')).toHaveValue('');
    expect(bridge.invoked('get_custom_templates')).toHaveLength(1);
  });

  it('a multi-colour template shows the square, a single-colour one restores the picker', async () => {
    catalogue(black, galaxy);
    const { user } = openEditor();
    let picker = await openPicker(user);
    const galaxyItem = (await within(picker).findByText(/Galaxy/)).closest('li');
    expect(within(galaxyItem).getByTestId('gradient-swatch')).toBeInTheDocument();
    await user.click(galaxyItem);
    expect(screen.getByLabelText('Farbton')).toHaveValue('mehrfarbig');
    expect(screen.getByLabelText('Preis (€)')).toHaveValue('29,5');
    picker = await openPicker(user);
    await user.click(within(picker).getByText(/Black/));
    expect(screen.getByLabelText('Farbton')).toHaveValue('#000000');
    expect(screen.getByLabelText('Preis (€)')).toHaveValue('29,5');
  });

  it('draws a colour without "#" as that colour and rings a light one', async () => {
    catalogue({ ...black, id: 21, color_name_en: 'Green', color: '00AE42' }, { ...black, id: 22, color_name_en: 'Cream', color: '#FFFDE7' });
    const { user } = openEditor();
    const picker = await openPicker(user);
    const swatchOf = async (name) => within((await within(picker).findByText(new RegExp(name))).closest('li')).getByTestId('swatch');
    expect(await swatchOf('Green')).toHaveStyle({ backgroundColor: '#00AE42' });
    expect(await swatchOf('Cream')).toHaveClass('swatch-ring-light');
    expect(await swatchOf('Cream')).not.toHaveClass('swatch-ring-dark');
  });

  it('closes with × and Abbrechen', async () => {
    catalogue(black);
    const { user } = openEditor();
    await openPicker(user);
    await user.click(screen.getByRole('button', { name: 'Overlay schließen' }));
    expect(screen.queryByRole('dialog', { name: 'Vorlage auswählen' })).not.toBeInTheDocument();
    const picker = await openPicker(user);
    await user.click(within(picker).getByRole('button', { name: 'Abbrechen' }));
    expect(screen.queryByRole('dialog', { name: 'Vorlage auswählen' })).not.toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: 'Neue Spule hinzufügen' })).toBeInTheDocument();
  });

  it('deletes a custom template after confirmation and reloads the list', async () => {
    let list = [black, galaxy];
    const bridge = installFakeBridge({
      get_custom_templates: () => list,
      delete_custom_template: ({ id }) => {
        list = list.filter((t) => t.id !== id);
        return null;
      },
    });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const { user } = openEditor();
    const picker = await openPicker(user);
    await within(picker).findByText(/Galaxy/);

    await user.click(within(picker).getByRole('button', { name: 'Vorlage löschen' }));
    expect(confirm).toHaveBeenCalledWith('Möchtest du diese Vorlage wirklich löschen?');
    expect(bridge.invoked('delete_custom_template')).toEqual([]);

    await user.click(within(picker).getByRole('button', { name: 'Vorlage löschen' }));
    await waitFor(() => expect(within(picker).queryByText(/Galaxy/)).not.toBeInTheDocument());
    expect(bridge.invoked('delete_custom_template')).toEqual([{ id: 12 }]);
    // Deleting does not also choose the template.
    expect(screen.getByLabelText('Hersteller')).toHaveValue('');
    expect(screen.getByRole('dialog', { name: 'Vorlage auswählen' })).toBeInTheDocument();
  });

  it('alerts a failed deletion with the plain error text and keeps the list', async () => {
    const bridge = installFakeBridge({
      get_custom_templates: () => [galaxy],
      delete_custom_template: () => {
        throw new Error('Template nicht gefunden');
      },
    });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { user } = openEditor();
    const picker = await openPicker(user);
    await user.click(await within(picker).findByRole('button', { name: 'Vorlage löschen' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Löschen: Template nicht gefunden'));
    expect(consoleError).toHaveBeenCalledWith('Fehler beim Löschen der Vorlage:', 'Template nicht gefunden');
    expect(bridge.invoked('get_custom_templates')).toHaveLength(1);
    expect(within(picker).getByText(/Galaxy/)).toBeInTheDocument();
  });

  it('keeps the previous list when loading fails', async () => {
    installFakeBridge({
      get_custom_templates: () => {
        throw new Error('kaputt');
      },
    });
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { user } = openEditor();
    const picker = await openPicker(user);
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Templates:', 'kaputt'));
    expect(within(picker).getByText('Keine Vorlagen gefunden.')).toBeInTheDocument();
  });
});

describe('Als Vorlage speichern', () => {
  const dialogTexts = (bridge) => bridge.ops('message').map(({ text, title, kind }) => ({ text, title, kind }));

  it('marks the missing fields, lists them, and clears markers while typing', async () => {
    const bridge = installFakeBridge({ get_journal: () => [], get_custom_templates: () => [], message: () => null });
    const { user } = openEditor();
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    await user.click(screen.getByRole('button', { name: 'Als Vorlage speichern' }));
    await waitFor(() =>
      expect(dialogTexts(bridge)).toEqual([
        {
          text:
            'Bitte folgende Felder ausfüllen:\n\nHersteller\nMaterial\nFarbname (Englisch oder Deutsch)\nDurchmesser (Spezifikationen)\nFüllgewicht (Spezifikationen)',
          title: 'Erforderliche Felder',
          kind: 'info',
        },
      ]),
    );
    const markedFields = ['Hersteller', 'Material', 'Farbe (EN)', 'Farbe (DE)', 'Durchmesser (mm)', 'Füllgewicht (g)'];
    for (const label of markedFields) expect(screen.getByLabelText(label)).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByLabelText('Hersteller')).toHaveClass('is-missing');
    expect(screen.getByLabelText('Leergewicht Spule (g)')).not.toHaveAttribute('aria-invalid');

    await user.type(screen.getByLabelText('Hersteller'), 'P');
    expect(screen.getByLabelText('Hersteller')).not.toHaveAttribute('aria-invalid');
    expect(screen.getByLabelText('Material')).toHaveAttribute('aria-invalid', 'true');

    await user.type(screen.getByLabelText('Farbe (DE)'), 'Rot');
    expect(screen.getByLabelText('Farbe (EN)')).not.toHaveAttribute('aria-invalid');
    expect(screen.getByLabelText('Farbe (DE)')).not.toHaveAttribute('aria-invalid');

    await user.type(screen.getByLabelText('Durchmesser (mm)'), '0');
    expect(screen.getByLabelText('Durchmesser (mm)')).toHaveAttribute('aria-invalid', 'true');
    await user.type(screen.getByLabelText('Durchmesser (mm)'), '.4');
    expect(screen.getByLabelText('Durchmesser (mm)')).not.toHaveAttribute('aria-invalid');
    expect(bridge.invoked('save_custom_template')).toEqual([]);
  });

  it('saves the template, confirms and reloads the list', async () => {
    const bridge = installFakeBridge({ get_journal: () => [], get_custom_templates: () => [], message: () => null, save_custom_template: () => null });
    const { user } = openEditor({ spoolToEdit: { ...stored, price: 12.5 } });
    await user.click(screen.getByRole('button', { name: 'Als Vorlage speichern' }));
    await waitFor(() => expect(bridge.invoked('get_custom_templates')).toHaveLength(2));
    expect(bridge.invoked('save_custom_template')).toEqual([
      {
        template: {
          manufacturer: 'Bambu Lab',
          name: 'PLA Basic',
          color_name_en: 'Red',
          color_name_de: 'Rot',
          color: '#ff0000',
          material: 'PLA Basic',
          diameter: 1.75,
          empty_weight: 250,
          initial_weight: 1000,
          price: 12.5,
          is_system: false,
        },
      },
    ]);
    expect(dialogTexts(bridge)).toEqual([{ text: 'Als Vorlage gespeichert!', title: 'Erfolg', kind: 'info' }]);
  });

  it('shows the refusal of the command and keeps the form', async () => {
    const bridge = installFakeBridge({
      get_journal: () => [],
      get_custom_templates: () => [],
      message: () => null,
      save_custom_template: () => {
        throw new Error('Leergewicht (Spezifikation) muss größer als 0 sein');
      },
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { user } = openEditor({ spoolToEdit: { ...stored, weight_empty: 0 } });
    await user.click(screen.getByRole('button', { name: 'Als Vorlage speichern' }));
    await waitFor(() =>
      expect(dialogTexts(bridge)).toEqual([
        { text: 'Fehler beim Speichern:\n\nLeergewicht (Spezifikation) muss größer als 0 sein', title: 'Fehler', kind: 'error' },
      ]),
    );
    expect(bridge.invoked('get_custom_templates')).toHaveLength(1);
    expect(screen.getByLabelText('Hersteller')).toHaveValue('Bambu Lab');
  });
});

describe('SpoolEditor remaining weight', () => {
  const editorDialog = () => screen.getByRole('dialog', { name: 'Spule bearbeiten' });

  it('shows the remaining weight and the latest events of the spool being edited', async () => {
    const at = new Date(2026, 11, 15, 14, 30).toISOString();
    const bridge = installFakeBridge({
      get_custom_templates: () => [],
      get_journal: () => [
        journalEvent(9, { at, kind: 'used', grams_delta: -34, details: { print_name: 'Benchy' } }),
        journalEvent(8, { at, kind: 'weighed', weight_after: 334 }),
      ],
    });
    openEditor({ spoolToEdit: stored });
    const card = within(screen.getByRole('region', { name: 'Füllstand' }));
    expect(card.getByText('Rest: 300 g')).not.toHaveClass('negative');
    expect(card.queryByText('Unter null – bitte die Spule wiegen.')).not.toBeInTheDocument();
    const events = await card.findByRole('list', { name: 'Letzte Ereignisse' });
    expect(within(events).getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      '15.12.2026, 14:30 Verbraucht: 34 g für „Benchy“',
      '15.12.2026, 14:30 Gewogen: 334 g',
    ]);
    expect(bridge.invoked('get_journal')).toEqual([{ spool_id: 4, limit: 5 }]);
  });

  it('marks a remaining weight below zero in red with a hint to weigh', async () => {
    installFakeBridge({ get_custom_templates: () => [], get_journal: () => [] });
    openEditor({ spoolToEdit: { ...stored, weight_remaining: -12.5 } });
    const card = within(screen.getByRole('region', { name: 'Füllstand' }));
    expect(card.getByText('Rest: -12,5 g')).toHaveClass('negative');
    expect(card.getByText('Unter null – bitte die Spule wiegen.')).toBeInTheDocument();
    expect(await card.findByText('Noch keine Ereignisse.')).toBeInTheDocument();
  });

  it('has no remaining weight, events or weighing for a new spool', () => {
    catalogue();
    openEditor();
    expect(screen.queryByRole('region', { name: 'Füllstand' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Wiegen' })).not.toBeInTheDocument();
  });

  it('weighs the spool over the editor, tells the host and loads the events again', async () => {
    const bridge = installFakeBridge({ get_custom_templates: () => [], get_journal: () => [], weigh_spool: () => null });
    const onRemainingChanged = vi.fn();
    const { user, onSave, onClose } = openEditor({ spoolToEdit: stored, onRemainingChanged });
    await user.type(screen.getByLabelText('Hersteller'), ' X');
    await user.click(screen.getByRole('button', { name: 'Wiegen' }));
    const weigh = within(screen.getByRole('dialog', { name: 'Spule wiegen' }));
    await user.type(weigh.getByLabelText('Gewicht auf der Waage (g)'), '700');
    expect(weigh.getByRole('status')).toHaveTextContent('450 g');
    await user.click(weigh.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Spule wiegen' })).not.toBeInTheDocument());
    expect(bridge.invoked('weigh_spool')).toEqual([{ id: 4, gross: 700 }]);
    expect(onRemainingChanged).toHaveBeenCalledExactlyOnceWith(stored);
    await waitFor(() => expect(bridge.invoked('get_journal')).toHaveLength(2));
    // The editor stays, with what was typed, and nothing of the form was saved.
    expect(editorDialog()).toBeInTheDocument();
    expect(screen.getByLabelText('Hersteller')).toHaveValue('Bambu Lab X');
    expect(onSave).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('corrects the remaining weight', async () => {
    const bridge = installFakeBridge({ get_custom_templates: () => [], get_journal: () => [], set_remaining: () => null });
    const onRemainingChanged = vi.fn();
    const { user } = openEditor({ spoolToEdit: stored, onRemainingChanged });
    await user.click(screen.getByRole('button', { name: 'Rest korrigieren' }));
    const correct = within(screen.getByRole('dialog', { name: 'Rest korrigieren' }));
    await user.clear(correct.getByLabelText('Rest (g)'));
    await user.type(correct.getByLabelText('Rest (g)'), '120');
    await user.click(correct.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(onRemainingChanged).toHaveBeenCalledOnce());
    expect(bridge.invoked('set_remaining')).toEqual([{ id: 4, grams: 120 }]);
  });

  it('Escape closes the dialog over the editor first, then the editor', async () => {
    installFakeBridge({ get_custom_templates: () => [], get_journal: () => [] });
    const { user, onClose } = openEditor({ spoolToEdit: stored });
    await user.click(screen.getByRole('button', { name: 'Wiegen' }));
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Spule wiegen' })).not.toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('a click beside the dialog closes only the dialog', async () => {
    installFakeBridge({ get_custom_templates: () => [], get_journal: () => [] });
    const { user, onClose } = openEditor({ spoolToEdit: stored });
    await user.click(screen.getByRole('button', { name: 'Wiegen' }));
    await user.click(screen.getByRole('dialog', { name: 'Spule wiegen' }).parentElement);
    expect(screen.queryByRole('dialog', { name: 'Spule wiegen' })).not.toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    expect(editorDialog()).toBeInTheDocument();
  });
});
