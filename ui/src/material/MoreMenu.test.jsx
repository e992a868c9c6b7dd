import { render, screen } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import MoreMenu from './MoreMenu.jsx';

function showMenu() {
  const pressed = [];
  render(
    <>
      <MoreMenu>
        {() => (
          <>
            <input aria-label="Format" />
            <div role="dialog" aria-label="Vorschau">
              <input aria-label="In der Vorschau" />
            </div>
          </>
        )}
      </MoreMenu>
      <button type="button" onClick={() => pressed.push('daneben')}>
        daneben
      </button>
    </>,
  );
  const toggle = screen.getByRole('button', { name: 'Weitere ▾' });
  const list = () => screen.getByRole('menu', { hidden: true });
  return { user: userEvent.setup(), toggle, list, pressed };
}

describe('"Weitere ▾"', () => {
  it('opens and closes by its button', async () => {
    const { user, toggle, list } = showMenu();
    expect(list()).not.toBeVisible();
    await user.click(toggle);
    expect(list()).toBeVisible();
    expect(toggle).toHaveAttribute('aria-expanded', 'true');
    await user.click(toggle);
    expect(list()).not.toBeVisible();
  });

  it('closes on Escape and gives the focus back to its button', async () => {
    const { user, toggle, list } = showMenu();
    await user.click(toggle);
    await user.click(screen.getByLabelText('Format'));
    await user.keyboard('{Escape}');
    expect(list()).not.toBeVisible();
    expect(toggle).toHaveFocus();
  });

  it('closes on a press outside it, and that press still does what it does', async () => {
    const { user, toggle, list, pressed } = showMenu();
    await user.click(toggle);
    await user.click(screen.getByLabelText('Format'));
    expect(list()).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'daneben' }));
    expect(list()).not.toBeVisible();
    expect(pressed).toEqual(['daneben']);
  });

  it('leaves Escape inside a dialog it opened to that dialog', async () => {
    const { user, toggle, list } = showMenu();
    await user.click(toggle);
    await user.click(screen.getByLabelText('In der Vorschau'));
    await user.keyboard('{Escape}');
    expect(list()).toBeVisible();
  });
});
