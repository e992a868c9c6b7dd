// Minimum stock per filament and the restock list.
import { invoke } from '../bridge.js';

export function setMinStock(key, min) {
  return invoke('set_min_stock', { key, min });
}

export function getMinStocks() {
  return invoke('get_min_stocks');
}

export function getRestockList() {
  return invoke('get_restock_list');
}
