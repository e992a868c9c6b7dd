// The pages of the app in the order of the navigation column, with the view each one shows.
import Dashboard from '../dashboard/Dashboard.jsx';
import HistoryPage from '../history/HistoryPage.jsx';
import MaterialPage from '../material/MaterialPage.jsx';
import PrintersPage from '../printers/PrintersPage.jsx';
import PrintsPage from '../prints/PrintsPage.jsx';
import ProjectsPage from '../projects/ProjectsPage.jsx';
import SettingsPage from '../settings/SettingsPage.jsx';

export const START_PAGE = 'overview';

export const NAVIGATION = [
  { id: 'overview', label: 'Übersicht', View: Dashboard },
  { id: 'material', label: 'Material', View: MaterialPage },
  { id: 'prints', label: 'Drucke', View: PrintsPage },
  { id: 'printers', label: 'Drucker', View: PrintersPage },
  { id: 'projects', label: 'Projekte', View: ProjectsPage },
  { id: 'log', label: 'Protokoll', View: HistoryPage },
  { id: 'settings', label: 'Einstellungen', View: SettingsPage },
];

// Pages whose header strip offers "+ Neu "; the material page has its own button.
const PAGES_WITH_NEW_MENU = new Set(['overview', 'prints', 'projects']);

export function pageFor(pageId) {
  return NAVIGATION.find((page) => page.id === pageId) ?? NAVIGATION[0];
}

// The material page's own header holds its title and actions on one line:
// the strip's room goes to the table's rows.
const PAGES_WITHOUT_HEADER_STRIP = new Set(['material']);

export function showsHeaderStrip(pageId) {
  return !PAGES_WITHOUT_HEADER_STRIP.has(pageId);
}

export function showsNewMenu(pageId) {
  return PAGES_WITH_NEW_MENU.has(pageId);
}
