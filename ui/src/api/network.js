// Whether the page is served to another device, and its pairing: the frame
// asks here which view to show.
export { servedOverNetwork, takePairingLink } from '../bridge.js';

// Sharing on the local network, from the window's "Einstellungen".
import { invoke } from '../bridge.js';

export function getNetworkSharing() {
  return invoke('get_network_sharing');
}

export function setNetworkSharing(enabled) {
  return invoke('set_network_sharing', { enabled });
}

export function createDeviceToken(name, access) {
  return invoke('create_device_token', { name, access });
}

export function getDeviceTokens() {
  return invoke('get_device_tokens');
}

export function revokeDeviceToken(id) {
  return invoke('revoke_device_token', { id });
}
