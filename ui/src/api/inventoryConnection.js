// The window working on another PC's inventory: connecting with a pairing
// link, ending it, asking where it works, and the inventories found nearby.
import { connectionRequest, onUnreachable } from '../bridge.js';

export function connectInventory(link, address = '') {
  return connectionRequest('connect_inventory', { link, address });
}

export function disconnectInventory() {
  return connectionRequest('disconnect_inventory');
}

// {host, port} of the other PC, or null on this PC's own inventory.
export function inventoryConnection() {
  return connectionRequest('inventory_connection');
}

// {available, found: [{name, address, port, fingerprint}]}
export function findInventories() {
  return connectionRequest('find_inventories');
}

// listener(text) when a call reached nobody; answers the unsubscribe.
export function onConnectionLost(listener) {
  return onUnreachable(listener);
}
