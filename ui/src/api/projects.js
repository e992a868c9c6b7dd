// The project commands.
import { invoke } from '../bridge.js';

export function getProjects() {
  return invoke('get_projects');
}

export function saveProject(project) {
  return invoke('save_project', { project });
}

export function deleteProject(id) {
  return invoke('delete_project', { id });
}
