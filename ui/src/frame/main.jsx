import { render } from 'preact';
import '../../style.css';
import { installInputPolicy } from '../common/inputPolicy.js';
import { servedOverNetwork, takePairingLink } from '../api/network.js';
import PhoneApp from '../phone/PhoneApp.jsx';
import AppShell from './AppShell.jsx';

installInputPolicy(document);
if (servedOverNetwork()) {
  takePairingLink();
  render(<PhoneApp />, document.getElementById('app'));
} else {
  render(<AppShell />, document.getElementById('app'));
}
