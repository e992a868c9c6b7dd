import { render, screen } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { useState } from 'preact/hooks';
import { describe, expect, it, vi } from 'vitest';
import DateField from './DateField.jsx';

// A host that keeps the ISO value, as a form does.
function Host({ initial, onChange }) {
  const [value, setValue] = useState(initial);
  return (
    <form>
      <label for="date">Kaufdatum</label>
      <DateField
        id="date"
        value={value}
        onChange={(iso) => {
          setValue(iso);
          onChange(iso);
        }}
      />
      <output data-testid="stored">{value}</output>
    </form>
  );
}

function showField(initial = '2026-12-15') {
  const onChange = vi.fn();
  const user = userEvent.setup();
  render(<Host initial={initial} onChange={onChange} />);
  return { field: screen.getByLabelText('Kaufdatum'), onChange, user };
}

describe('DateField', () => {
  it('shows the stored ISO date as a German date and stores what is typed as ISO', async () => {
    const { field, onChange, user } = showField();
    expect(field).toHaveValue('15.12.2026');
    await user.clear(field);
    expect(onChange).toHaveBeenLastCalledWith('');
    await user.type(field, '01022027');
    expect(field).toHaveValue('01.02.2027');
    expect(onChange).toHaveBeenLastCalledWith('2027-02-01');
    expect(screen.getByTestId('stored')).toHaveTextContent('2027-02-01');
    expect(field).toBeValid();
  });

  it('keeps a day of one digit while typing and writes it out in full on leaving', async () => {
    const { field, onChange, user } = showField('');
    await user.type(field, '1.2.2027');
    expect(field).toHaveValue('1.2.2027');
    expect(onChange).toHaveBeenLastCalledWith('2027-02-01');
    await user.tab();
    expect(field).toHaveValue('01.02.2027');
  });

  it('mends one digit inside the date where the caret is', async () => {
    const { field, onChange, user } = showField();
    await user.type(field, '{Backspace}4', { initialSelectionStart: 2, initialSelectionEnd: 2 });
    expect(field).toHaveValue('14.12.2026');
    expect(onChange).toHaveBeenLastCalledWith('2026-12-14');
    await user.type(field, '{Backspace}{Backspace}07', { initialSelectionStart: 5, initialSelectionEnd: 5 });
    expect(field).toHaveValue('14.07.2026');
    expect(onChange).toHaveBeenLastCalledWith('2026-07-14');
  });

  it.each([
    ['an unfinished date', '1512'],
    ['a day that does not exist', '31042027'],
    ['a month that does not exist', '15132027'],
  ])('refuses %s without changing the stored date', async (_name, typed) => {
    const { field, onChange, user } = showField();
    await user.type(field, typed, { initialSelectionStart: 0, initialSelectionEnd: 10 });
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByTestId('stored')).toHaveTextContent('2026-12-15');
    expect(field).toBeInvalid();
  });

  it('chooses a day in its calendar, which opens on the month of the date', async () => {
    const { field, onChange, user } = showField();
    await user.click(screen.getByRole('button', { name: 'Kalender öffnen' }));
    const calendar = screen.getByRole('group', { name: 'Kalender' });
    expect(calendar).toHaveTextContent('Dezember 2026');
    expect(screen.getByRole('button', { name: '15.12.2026' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: '15.12.2026' })).toHaveFocus();
    expect([...calendar.querySelectorAll('th')].map((th) => th.textContent)).toEqual(['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So']);

    await user.click(screen.getByRole('button', { name: 'Nächster Monat' }));
    expect(calendar).toHaveTextContent('Januar 2027');
    await user.click(screen.getByRole('button', { name: '05.01.2027' }));
    expect(onChange).toHaveBeenLastCalledWith('2027-01-05');
    expect(field).toHaveValue('05.01.2027');
    expect(screen.queryByRole('group', { name: 'Kalender' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Kalender öffnen' })).toHaveFocus();
  });

  it('closes its calendar on a click beside it without choosing', async () => {
    const { onChange, user } = showField();
    await user.click(screen.getByRole('button', { name: 'Kalender öffnen' }));
    await user.click(screen.getByRole('button', { name: 'Voriger Monat' }));
    expect(screen.getByRole('group', { name: 'Kalender' })).toHaveTextContent('November 2026');
    await user.click(screen.getByTestId('calendar-backdrop'));
    expect(screen.queryByRole('group', { name: 'Kalender' })).not.toBeInTheDocument();
    expect(onChange).not.toHaveBeenCalled();
  });
});
