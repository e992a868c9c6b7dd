import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import ExportControl from './ExportControl.jsx';

function clickExport() {
  fireEvent.click(screen.getByRole('button', { name: 'Exportieren…' }));
}

describe('ExportControl', () => {
  it.each([
    ['csv', null, { file: 'trolvin-drucke.csv', count: 3 }, '✅ 3 Zeilen exportiert nach trolvin-drucke.csv'],
    ['csv-de', 'csv-de', { file: 'p.csv', count: 1 }, '✅ 1 Zeile exportiert nach p.csv'],
    ['json', 'json', { file: 'p.json', count: 0 }, '✅ 0 Zeilen exportiert nach p.json'],
  ])('writes %s through the given export and tells where to', async (format, chosen, written, status) => {
    const exportTo = vi.fn(async () => written);
    render(<ExportControl exportTo={exportTo} />);
    if (chosen) fireEvent.change(screen.getByRole('combobox', { name: 'Exportformat' }), { target: { value: chosen } });
    clickExport();
    expect(await screen.findByRole('status')).toHaveTextContent(status);
    expect(exportTo.mock.calls).toEqual([[format]]);
  });

  it('says nothing when the dialog is cancelled, and tells a refusal', async () => {
    const exportTo = vi.fn().mockResolvedValueOnce(null).mockRejectedValueOnce(new Error('Export fehlgeschlagen: voll'));
    render(<ExportControl exportTo={exportTo} />);
    clickExport();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Exportieren…' })).toBeEnabled());
    expect(exportTo).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    clickExport();
    expect(await screen.findByRole('status')).toHaveTextContent('❌ Fehler: Export fehlgeschlagen: voll');
  });

  it('runs one export at a time', async () => {
    let finish;
    const exportTo = vi.fn(() => new Promise((resolve) => (finish = resolve)));
    render(<ExportControl exportTo={exportTo} />);
    clickExport();
    clickExport();
    expect(screen.getByRole('button', { name: 'Exportieren…' })).toBeDisabled();
    finish({ file: 'a.csv', count: 2 });
    expect(await screen.findByRole('status')).toHaveTextContent('✅ 2 Zeilen');
    expect(exportTo).toHaveBeenCalledTimes(1);
  });
});
