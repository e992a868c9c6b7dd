// Whether the page is served to another device, and its pairing: the frame
// asks here which view to show.
export { servedOverNetwork, takePairingLink } from '../bridge.js';
