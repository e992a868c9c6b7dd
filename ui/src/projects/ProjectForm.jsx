// The dialog in which a project is created or renamed, with its notes.
import { useState } from 'preact/hooks';
import { saveProject } from '../api/projects.js';
import { errorText } from '../common/errorText.js';
import Modal, { FormField, messageProps } from '../common/Modal.jsx';

export default function ProjectForm({ project = null, onSaved, onClose }) {
  const [name, setName] = useState(project?.name ?? '');
  const [notes, setNotes] = useState(project?.notes ?? '');
  const [message, setMessage] = useState(null);
  const [refusal, setRefusal] = useState(null);

  const submit = async (event) => {
    event.preventDefault();
    if (name.trim() === '') {
      setMessage('Bitte einen Namen eingeben.');
      return;
    }
    const record = { name: name.trim(), notes };
    if (project) record.id = project.id;
    try {
      onSaved(await saveProject(record));
    } catch (error) {
      console.error('Fehler beim Speichern des Projekts:', error);
      setRefusal(errorText(error));
    }
  };

  return (
    <Modal title={project ? 'Projekt bearbeiten' : 'Neues Projekt'} onClose={onClose}>
      <form class="modal-form" autocomplete="off" onSubmit={submit} noValidate>
        <div class="modal-body">
          {refusal && (
            <div class="form-error" role="alert">
              {refusal}
            </div>
          )}
          <FormField id="project-name" label="Name" message={message}>
            <input
              id="project-name"
              type="text"
              value={name}
              onInput={(event) => {
                setName(event.currentTarget.value);
                setMessage(null);
              }}
              {...messageProps('project-name', message)}
            />
          </FormField>
          <FormField id="project-notes" label="Notizen">
            <textarea id="project-notes" rows={3} value={notes} onInput={(event) => setNotes(event.currentTarget.value)} />
          </FormField>
        </div>
        <div class="modal-footer">
          <button type="button" class="btn" onClick={onClose}>
            Abbrechen
          </button>
          <button type="submit" class="btn btn-primary">
            Speichern
          </button>
        </div>
      </form>
    </Modal>
  );
}
