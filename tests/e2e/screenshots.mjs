// Retakes the README pictures from the real window: a fresh data folder with a
// handful of spools, the dashboard, then the material page, light and dark.
// Run from tests/e2e:  TROLVIN_BINARY=../../build/default/trolvin xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" node screenshots.mjs
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, until } from 'selenium-webdriver';
import { makeProfile, seedSpools, startApp, waitForPage } from './harness.mjs';
import { appWindow, pictureOfWindow } from './windowPicture.mjs';

const docsDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../docs');

const SPOOLS = [
  {
    manufacturer: 'Bambu Lab', name_en: 'PLA Basic', type: 'PLA', color: '#0A2CA5',
    color_name_en: 'Blue', color_name_de: 'Blau', weight_total: 1000, weight_empty: 250,
    weight_remaining: 820, location: 'Regal 1', in_stock_spools: 2, in_stock_refills: 1,
    price: 19.99, purchase_date: '2026-10-02',
  },
  {
    manufacturer: 'Bambu Lab', name_en: 'PETG HF', type: 'PETG', color: '#FFFFFF',
    color_name_en: 'White', color_name_de: 'Weiß', weight_total: 1000, weight_empty: 250,
    weight_remaining: 430, location: 'Regal 1', in_stock_spools: 1, price: 21.99,
    purchase_date: '2026-08-14',
  },
  {
    manufacturer: 'Prusament', name_en: 'PLA Galaxy Black', type: 'PLA', color: '#25282A',
    color_name_en: 'Galaxy Black', color_name_de: 'Galaxie-Schwarz', weight_total: 1000,
    weight_empty: 201, weight_remaining: 35, location: 'Drucker', in_stock_spools: 1, price: 29.99,
    purchase_date: '2026-03-21',
  },
  {
    manufacturer: 'Polymaker', name_en: 'PolyTerra PLA', type: 'PLA', color: '#F28C28',
    color_name_en: 'Orange', color_name_de: 'Orange', weight_total: 1000, weight_empty: 140,
    weight_remaining: 1000, location: 'Trockenbox', in_stock_spools: 3, price: 22.5,
    purchase_date: '2026-11-30',
  },
  {
    manufacturer: 'eSUN', name_en: 'ABS+', type: 'ABS', color: '#C0C0C0',
    color_name_en: 'Silver', color_name_de: 'Silber', weight_total: 1000, weight_empty: 230,
    weight_remaining: 610, location: 'Regal 2', in_stock_spools: 1, price: 18.9,
    purchase_date: '2026-06-05',
  },
  {
    manufacturer: 'Extrudr', name_en: 'Flex Semisoft TPU', type: 'TPU', color: '#2E8B57',
    color_name_en: 'Green', color_name_de: 'Grün', weight_total: 500, weight_empty: 180,
    weight_remaining: 260, location: 'Regal 2', in_stock_spools: 1, price: 32.0,
    purchase_date: '2026-07-18',
  },
];

async function save(driver, windowId, name) {
  const path = await pictureOfWindow(driver, windowId, join(docsDir, name));
  console.log(`saved ${path}`);
}

async function showMaterial(driver) {
  await driver.findElement(By.xpath("//nav//button[normalize-space()='Material']")).click();
  await driver.wait(async () => (await driver.findElements(By.css('.material-table tbody tr'))).length >= SPOOLS.length,
    15000, 'the material table did not list the spools');
}

// One start of the window on the profile; `pictures` takes the pictures.
async function withWindow(profile, env, pictures) {
  const app = await startApp({ ...profile, env: { ...profile.env, ...env } });
  try {
    await waitForPage(app.driver);
    await pictures(app.driver, await appWindow(app.appPids));
  } finally {
    await app.stop();
  }
}

const profile = makeProfile();
try {
  await seedSpools(profile, SPOOLS);
  mkdirSync(docsDir, { recursive: true });

  await withWindow(profile, {}, async (driver, windowId) => {
    const count = await driver.wait(until.elementLocated(By.css('.dashboard-card .big-number')), 15000);
    await driver.wait(async () => (await count.getText()) === String(SPOOLS.length), 15000,
      `the dashboard did not count ${SPOOLS.length} spools`);
    await save(driver, windowId, 'dashboard.png');
    await showMaterial(driver);
    await save(driver, windowId, 'material.png');
  });

  // GTK's dark variant: the web view then asks the page for its dark palette.
  await withWindow(profile, { GTK_THEME: 'Adwaita:dark' }, async (driver, windowId) => {
    await showMaterial(driver);
    await save(driver, windowId, 'material-dark.png');
  });
} finally {
  profile.remove();
}
