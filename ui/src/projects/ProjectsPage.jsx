// The projects with their prints, grams and cost; created, renamed and
// deleted here. A project's prints are loaded when it is opened.
import { Fragment } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { ask } from '../api/dialogs.js';
import { getPrints } from '../api/prints.js';
import { deleteProject, getProjects } from '../api/projects.js';
import { germanDateTime } from '../common/dates.js';
import { confirmAndDelete } from '../common/confirmAndDelete.js';
import { quotedErrorText } from '../common/errorText.js';
import { costText, gramsText } from '../common/numbers.js';
import ProjectForm from './ProjectForm.jsx';
import '../common/pages.css';
import './ProjectsPage.css';

// The number of prints of a project, whether the answer counts them or lists them.
function printCount(project) {
  return Array.isArray(project.prints) ? project.prints.length : (project.prints ?? 0);
}

function ProjectPrints({ projectId }) {
  const [prints, setPrints] = useState(null);
  useEffect(() => {
    getPrints({ project_id: projectId })
      .then(setPrints)
      .catch((error) => {
        console.error('Fehler beim Laden der Drucke:', error);
        setPrints([]);
      });
  }, [projectId]);
  if (prints === null) return <p class="muted small">Lädt …</p>;
  if (prints.length === 0) return <p class="muted small">Noch keine Drucke in diesem Projekt.</p>;
  return (
    <ul class="project-prints" aria-label="Drucke des Projekts">
      {prints.map((print) => (
        <li key={print.id}>
          <span class="project-print-when">{germanDateTime(print.printed_at)}</span>
          <span class="project-print-name">{print.name}</span>
          <span class="project-print-grams">{gramsText(print.grams)}</span>
          <span class="project-print-cost">{costText(print.cost)}</span>
        </li>
      ))}
    </ul>
  );
}

export default function ProjectsPage() {
  const [projects, setProjects] = useState([]);
  const [loaded, setLoaded] = useState(false);
  const [open, setOpen] = useState(() => new Set());
  // null: closed; {project: null} a new project; {project} one being changed.
  const [form, setForm] = useState(null);

  const load = async () => {
    try {
      setProjects(await getProjects());
    } catch (error) {
      console.error('Fehler beim Laden der Projekte:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    } finally {
      setLoaded(true);
    }
  };

  useEffect(() => {
    load();
  }, []);

  const toggle = (id) =>
    setOpen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const askAndDelete = async (project) => {
    const deleted = await confirmAndDelete({
      ask,
      question: `Möchtest du das Projekt „${project.name}“ wirklich löschen? Seine Drucke bleiben erhalten.`,
      title: 'Projekt löschen',
      remove: () => deleteProject(project.id),
    });
    if (deleted) await load();
  };

  return (
    <section class="usage-page projects-page">
      <div class="usage-page-header">
        <h1>Projekte</h1>
        <button type="button" class="btn btn-primary" onClick={() => setForm({ project: null })}>
          + Neues Projekt
        </button>
      </div>
      {loaded && projects.length === 0 ? (
        <p class="empty-note">Noch keine Projekte.</p>
      ) : (
        <table class="usage-table projects-table">
          <thead>
            <tr>
              <th>Name</th>
              <th class="number-cell">Drucke</th>
              <th class="number-cell">Gramm</th>
              <th class="number-cell">Kosten</th>
              <th>
                <span class="visually-hidden">Aktionen</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {projects.map((project) => {
              const expanded = open.has(project.id);
              return (
                <Fragment key={project.id}>
                  <tr>
                    <td>
                      <button
                        type="button"
                        class="project-toggle"
                        aria-expanded={expanded ? 'true' : 'false'}
                        onClick={() => toggle(project.id)}
                      >
                        <span aria-hidden="true">{expanded ? '▼' : '▶'}</span> <strong>{project.name}</strong>
                      </button>
                      {project.notes && <div class="muted small project-notes">{project.notes}</div>}
                    </td>
                    <td class="number-cell">{printCount(project)}</td>
                    <td class="number-cell">{gramsText(project.grams)}</td>
                    <td class="number-cell">{costText(project.cost)}</td>
                    <td class="actions-cell">
                      <button
                        type="button"
                        class="row-button"
                        aria-label={`„${project.name}“ bearbeiten`}
                        title="Umbenennen"
                        onClick={() => setForm({ project })}
                      >
                        ✎
                      </button>
                      <button
                        type="button"
                        class="row-button row-button-delete"
                        aria-label={`„${project.name}“ löschen`}
                        title="Löschen"
                        onClick={() => askAndDelete(project)}
                      >
                        🗑
                      </button>
                    </td>
                  </tr>
                  {expanded && (
                    <tr class="project-detail">
                      <td colSpan={5}>
                        <ProjectPrints projectId={project.id} />
                      </td>
                    </tr>
                  )}
                </Fragment>
              );
            })}
          </tbody>
        </table>
      )}
      {form && (
        <ProjectForm
          project={form.project}
          onSaved={async () => {
            setForm(null);
            await load();
          }}
          onClose={() => setForm(null)}
        />
      )}
    </section>
  );
}
