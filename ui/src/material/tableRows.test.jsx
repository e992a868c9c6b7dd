// The rows' cells follow the columns: a column without a cell of its own shows
// its field's text, and a full-width row spans the first column and every
// column there is.
import { render } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { spoolRecord } from '../testing/spoolFixtures.js';
import { COLUMNS } from './spoolTable.js';
import { EmptyRow, GroupRow, SpoolRow } from './tableRows.jsx';

const noop = () => {};

function inTable(row) {
  return render(
    <table>
      <tbody>{row}</tbody>
    </table>,
  );
}

describe('the table rows', () => {
  const dateColumn = { id: 'bought', field: 'purchase_date', header: 'Gekauft' };
  const spool = spoolRecord(4, { purchase_date: '2024-02-03' });

  it("show a field's text in a column that has no cell of its own", () => {
    const { container } = inTable(
      <SpoolRow spool={spool} shown={[dateColumn]} member={false} selected={false} onSelect={noop} onOpen={noop} />,
    );
    const cells = container.querySelectorAll('td');
    expect(cells).toHaveLength(2);
    expect(cells[1].textContent).toBe('2024-02-03');
  });

  it('leave such a cell empty in a group row', () => {
    const group = { key: 'g', spoolCount: 1, stockSpools: 0, stockRefills: 0, placeCount: 0, place: null };
    const { container } = inTable(<GroupRow group={group} shown={[dateColumn]} expanded={false} onToggle={noop} />);
    const cells = container.querySelectorAll('td');
    expect(cells).toHaveLength(2);
    expect(cells[1].textContent).toBe('');
  });

  it('span the first column and every column with a full-width row', () => {
    const { container } = inTable(<EmptyRow text="Keine Spulen" />);
    expect(container.querySelector('td').getAttribute('colspan')).toBe(String(1 + COLUMNS.length));
  });
});
