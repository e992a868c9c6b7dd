import { render } from 'preact';
import '../style.css';
import AppShell from './AppShell.jsx';
import { installInputPolicy } from './inputPolicy.js';

installInputPolicy(document);
render(<AppShell />, document.getElementById('app'));
