import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import ExchangeActions from './ExchangeActions.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';

const CLEAN_PREVIEW = {
  file: 'spulen.csv', new: 2, updated: 1, refused: [], refused_total: 0, unknown_columns: ['Notiz'], format: 'csv',
};
const REFUSED_PREVIEW = {
  file: 'spulen.csv',
  new: 1,
  updated: 0,
  refused: [
    { line: 4, column: 'price', reason: '„zwölf“ ist keine Zahl (Dezimaltrennzeichen ist der Punkt)' },
    { line: 9, column: null, reason: '3 Felder statt 19 wie in der Kopfzeile' },
  ],
  refused_total: 1002,
  unknown_columns: [],
  format: 'csv',
};

function dialog() {
  return screen.getByRole('dialog');
}

describe('ExchangeActions', () => {
  it('exports in the chosen format through the shell and tells where to', async () => {
    const bridge = installFakeBridge({ export_spools: () => ({ file: 'trolvin-spulen.json', count: 12 }) });
    render(<ExchangeActions />);
    fireEvent.change(screen.getByRole('combobox', { name: 'Exportformat' }), { target: { value: 'json' } });
    fireEvent.click(screen.getByRole('button', { name: 'Exportieren…' }));
    expect(await screen.findByRole('status')).toHaveTextContent('✅ 12 Spulen exportiert nach trolvin-spulen.json');
    expect(bridge.ops('export_spools')).toEqual([{ op: 'export_spools', format: 'json' }]);
  });

  it('a cancelled file dialog changes nothing', async () => {
    const bridge = installFakeBridge({ export_spools: () => null, preview_import: () => null });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Exportieren…' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Importieren…' })).toBeEnabled());
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await waitFor(() => expect(bridge.ops('preview_import')).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Importieren…' })).toBeEnabled());
    expect(bridge.ops('export_spools')).toHaveLength(1);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('previews a clean file, then imports it and lets the host reload', async () => {
    const onImported = vi.fn();
    const bridge = installFakeBridge({
      preview_import: () => CLEAN_PREVIEW,
      import_chosen: () => CLEAN_PREVIEW,
    });
    render(<ExchangeActions onImported={onImported} />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await screen.findByRole('dialog');
    expect(within(dialog()).getByRole('heading')).toHaveTextContent('Import-Vorschau: spulen.csv');
    expect(dialog()).toHaveTextContent('2 neu, 1 aktualisiert');
    expect(dialog()).toHaveTextContent('Unbekannte Spalten (ignoriert): Notiz');
    expect(bridge.ops('import_chosen')).toEqual([]);

    fireEvent.click(within(dialog()).getByRole('button', { name: 'Importieren' }));
    expect(await screen.findByRole('status')).toHaveTextContent('✅ Importiert aus spulen.csv: 2 neu, 1 aktualisiert');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(onImported).toHaveBeenCalledTimes(1);
  });

  it('counts the projects, prints and journal of an inventory document it has, and only those', async () => {
    installFakeBridge({
      preview_import: () => ({
        ...CLEAN_PREVIEW,
        file: 'bestand.json',
        format: 'json',
        prints: { new: 2, updated: 1 },
        journal: { new: 7, updated: 0 },
      }),
    });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await screen.findByRole('dialog');
    expect(dialog()).toHaveTextContent('Drucke: 2 neu, 1 aktualisiert; Protokoll: 7 neu, 0 aktualisiert');
    expect(dialog()).not.toHaveTextContent('Projekte');
  });

  it.each([
    [3, '3 Spulen stehen nicht in der Datei und bleiben unverändert'],
    [1, '1 Spule steht nicht in der Datei und bleibt unverändert'],
  ])('says that %i stored spools the file leaves out stay as they are', async (count, sentence) => {
    installFakeBridge({ preview_import: () => ({ ...CLEAN_PREVIEW, not_in_file: count }) });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await screen.findByRole('dialog');
    expect(dialog()).toHaveTextContent(sentence);
  });

  it('says nothing of spools left alone when the file names every stored one', async () => {
    installFakeBridge({ preview_import: () => ({ ...CLEAN_PREVIEW, not_in_file: 0 }) });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await screen.findByRole('dialog');
    expect(dialog()).not.toHaveTextContent('nicht in der Datei');
  });

  it('shows every refused entry with line, column and reason and offers no import', async () => {
    const bridge = installFakeBridge({ preview_import: () => REFUSED_PREVIEW });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await screen.findByRole('dialog');
    expect(within(dialog()).getByRole('alert')).toHaveTextContent(
      '1002 Einträge können nicht gelesen werden; es wird nichts importiert.',
    );
    const rows = within(dialog()).getAllByRole('row').map((row) => row.textContent);
    expect(rows).toEqual([
      'ZeileSpalteGrund',
      '4price„zwölf“ ist keine Zahl (Dezimaltrennzeichen ist der Punkt)',
      '9–3 Felder statt 19 wie in der Kopfzeile',
    ]);
    expect(dialog()).toHaveTextContent('… und 1000 weitere');
    expect(within(dialog()).queryByRole('button', { name: 'Importieren' })).not.toBeInTheDocument();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Abbrechen' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(bridge.ops('import_chosen')).toEqual([]);
  });

  it('names records and keys for a JSON file', async () => {
    installFakeBridge({
      preview_import: () => ({
        ...REFUSED_PREVIEW,
        format: 'json',
        refused: [{ line: 3, column: 'name_en', reason: 'Pflichtfeld fehlt' }],
        refused_total: 1,
      }),
    });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    await screen.findByRole('dialog');
    expect(within(dialog()).getAllByRole('row').map((row) => row.textContent)).toEqual([
      'DatensatzFeldGrund',
      '3name_enPflichtfeld fehlt',
    ]);
    expect(within(dialog()).getByRole('alert')).toHaveTextContent('1 Eintrag kann nicht gelesen werden');
  });

  it('shows the error of a file that cannot be read at all', async () => {
    installFakeBridge({
      preview_import: () => {
        throw 'Die Datei hat die Formatversion 2; diese Trolvin-Version liest Version 1';
      },
    });
    render(<ExchangeActions />);
    fireEvent.click(screen.getByRole('button', { name: 'Importieren…' }));
    expect(await screen.findByRole('status')).toHaveTextContent(
      '❌ Fehler: Die Datei hat die Formatversion 2; diese Trolvin-Version liest Version 1',
    );
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});
