import { render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ProjectsPage from './ProjectsPage.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { printRecord, projectRecord } from '../testing/usageFixtures.js';

const WERKSTATT = projectRecord(7, { name: 'Werkstatt', notes: 'Halter und Haken', prints: 2, grams: 1234.5, cost: 12.3 });
const GESCHENKE = projectRecord(8, { name: 'Geschenke', prints: 1, grams: 20, cost: null });

function shell({ projects = [WERKSTATT, GESCHENKE], ...handlers } = {}) {
  return installFakeBridge({ get_projects: () => projects, ...handlers });
}

async function showPage() {
  const user = userEvent.setup();
  render(<ProjectsPage />);
  await screen.findByRole('heading', { level: 1, name: 'Projekte' });
  return user;
}

function row(name) {
  return screen.getByRole('button', { name }).closest('tr');
}

afterEach(() => vi.restoreAllMocks());

describe('ProjectsPage', () => {
  it('shows each project with its prints, grams and cost, an unknown cost as a dash', async () => {
    shell();
    await showPage();
    await screen.findByText('Werkstatt');
    expect([...row('Werkstatt').cells].map((cell) => cell.textContent)).toEqual([
      '▶ WerkstattHalter und Haken', '2', '1.234,5 g', '12,30 €', '✎🗑',
    ]);
    expect([...row('Geschenke').cells].map((cell) => cell.textContent).slice(1, 4)).toEqual(['1', '20 g', '–']);
  });

  it('opens a project to list its prints', async () => {
    const bridge = shell({
      get_prints: () => [printRecord(3, { name: 'Haken', printed_at: '2026-12-01T10:00', grams: 12, cost: 0.3 })],
    });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: 'Werkstatt' }));
    const list = await screen.findByRole('list', { name: 'Drucke des Projekts' });
    expect(within(list).getByRole('listitem')).toHaveTextContent('01.12.2026, 10:00Haken12 g0,30 €');
    expect(screen.getByRole('button', { name: 'Werkstatt' })).toHaveAttribute('aria-expanded', 'true');
    expect(bridge.invoked('get_prints')).toEqual([{ project_id: 7 }]);
    await user.click(screen.getByRole('button', { name: 'Werkstatt' }));
    expect(screen.queryByRole('list', { name: 'Drucke des Projekts' })).not.toBeInTheDocument();
  });

  it('creates a project, asking for a name first', async () => {
    let projects = [];
    const bridge = shell({
      get_projects: () => projects,
      save_project: ({ project }) => {
        projects = [{ ...project, id: 1, prints: 0, grams: 0, cost: null }];
        return projects[0];
      },
    });
    const user = await showPage();
    expect(await screen.findByText('Noch keine Projekte.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '+ Neues Projekt' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Neues Projekt' }));
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    expect(dialog.getByLabelText('Name')).toHaveAccessibleDescription('Bitte einen Namen eingeben.');
    expect(bridge.invoked('save_project')).toEqual([]);
    await user.type(dialog.getByLabelText('Name'), '  Werkstatt ');
    await user.type(dialog.getByLabelText('Notizen'), 'Haken');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('save_project')).toEqual([{ project: { name: 'Werkstatt', notes: 'Haken' } }]);
    expect(await screen.findByText('Werkstatt')).toBeInTheDocument();
  });

  it('renames a project by its id and shows a refusal in the dialog', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const answers = [
      () => {
        throw 'Projekt 7 nicht gefunden';
      },
      ({ project }) => project,
    ];
    const bridge = shell({ save_project: (args) => answers[bridge.invoked('save_project').length - 1](args) });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: '„Werkstatt“ bearbeiten' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Projekt bearbeiten' }));
    expect(dialog.getByLabelText('Notizen')).toHaveValue('Halter und Haken');
    await user.clear(dialog.getByLabelText('Name'));
    await user.type(dialog.getByLabelText('Name'), 'Keller');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    expect(await dialog.findByRole('alert')).toHaveTextContent('Projekt 7 nicht gefunden');
    expect(dialog.getByLabelText('Name')).toHaveValue('Keller');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('save_project')[1]).toEqual({ project: { id: 7, name: 'Keller', notes: 'Halter und Haken' } });
    expect(bridge.invoked('get_projects')).toHaveLength(2);
  });

  it.each([
    ['yes', true, [{ id: 8 }], 2],
    ['no', false, [], 1],
  ])('deletes after the ask dialog answered %s', async (_answer, confirmed, deletes, loads) => {
    const bridge = shell({ ask: () => confirmed, delete_project: () => null });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: '„Geschenke“ löschen' }));
    await waitFor(() => expect(bridge.ops('ask')).toHaveLength(1));
    expect(bridge.ops('ask')[0]).toMatchObject({
      text: 'Möchtest du das Projekt „Geschenke“ wirklich löschen? Seine Drucke bleiben erhalten.',
      title: 'Projekt löschen',
      kind: 'warning',
    });
    await waitFor(() => expect(bridge.invoked('get_projects')).toHaveLength(loads));
    expect(bridge.invoked('delete_project')).toEqual(deletes);
  });
});
