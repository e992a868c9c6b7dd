import { render } from 'preact';
import '../../style.css';
import { installInputPolicy } from '../common/inputPolicy.js';
import AppShell from './AppShell.jsx';

installInputPolicy(document);
render(<AppShell />, document.getElementById('app'));
