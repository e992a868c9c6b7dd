// temporary: look at the new pages with answers of a stand-in backend for the commands not built yet
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { By, until } from 'selenium-webdriver';
import { makeProfile, seedSpools, startApp, waitForPage } from './harness.mjs';
const run = promisify(execFile);
const profile = makeProfile();
let app;
const FAKE = `
const h = window.webkit.messageHandlers.bridge; const post = h.postMessage.bind(h);
const iso = (d) => d.toISOString().slice(0,10);
const monday = new Date(); monday.setDate(monday.getDate() - ((monday.getDay()+6)%7));
const wk = (n) => { const d = new Date(monday); d.setDate(d.getDate() - 7*n); return iso(d); };
const answers = {
  get_prints: [{id:2,name:'Benchy',printed_at:'2026-12-15T14:30',duration_s:5400,status:'done',notes:'',project_id:1,usages:[{spool_id:1,grams:34},{spool_id:3,grams:12.5}],grams:46.5,cost:1.23},
               {id:1,name:'Halter mit sehr langem Namen',printed_at:'2026-12-01T08:05',duration_s:0,status:'failed',notes:'',project_id:null,usages:[{spool_id:2,grams:3}],grams:3,cost:null}],
  get_projects: [{id:1,name:'Werkstatt',notes:'Halter und Haken',prints:1,grams:46.5,cost:1.23}],
  get_journal: [{id:5,at:'2026-12-15T13:30:00Z',spool_id:1,spool_label:'PLA Basic',kind:'used',grams_delta:-34,weight_after:786,print_id:2,details:{print_name:'Benchy'}},
                {id:4,at:'2026-12-14T09:00:00Z',spool_id:3,spool_label:'PLA Galaxy Black',kind:'weighed',grams_delta:-20,weight_after:-15,print_id:null,details:{}},
                {id:3,at:'2026-12-13T09:00:00Z',spool_id:3,spool_label:'PLA Galaxy Black',kind:'moved',grams_delta:0,weight_after:35,print_id:null,details:{location:{old:'Regal 1',new:'Trockenbox'}}}],
  get_usage_stats: [{bucket_start:wk(0),material:'PLA',grams:34},{bucket_start:wk(0),material:'PETG',grams:12.5},{bucket_start:wk(2),material:'PLA',grams:120},{bucket_start:wk(5),material:'ABS',grams:60}],
};
h.postMessage = (m) => (m.op === 'invoke' && m.command in answers) ? Promise.resolve(JSON.stringify(answers[m.command])) : post(m);
`;
async function shot(driver, win, name) {
  await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => setTimeout(done, 400));');
  await run('import', ['-window', win, `/tmp/i13ui_shots/${name}.png`]);
}
const nav = (driver, label) => driver.findElement(By.xpath(`//nav//button[normalize-space()='${label}']`)).click();
try {
  await seedSpools(profile, [
    { name_en: 'PLA Basic', type: 'PLA', color: '#0A2CA5', color_name_de: 'Blau', weight_remaining: 820, location: 'Regal 1' },
    { name_en: 'PETG HF', type: 'PETG', color: '#FFFFFF', color_name_de: 'Weiß', weight_remaining: 430 },
    { name_en: 'PLA Galaxy Black', manufacturer: 'Prusament', type: 'PLA', colors: ['#25282A', '#888888'], color_name_de: 'Galaxie', weight_remaining: -15 },
  ]);
  app = await startApp(profile);
  const { driver } = app;
  await waitForPage(driver);
  const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(app.appPids[0])]);
  const win = found.stdout.split('\n').filter(Boolean)[0];
  await driver.executeScript(`window.__csp = []; window.__errors = []; window.addEventListener('error', (e) => window.__errors.push(String(e.message))); window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason))); document.addEventListener('securitypolicyviolation', (e) => window.__csp.push(e.violatedDirective + ' ' + e.blockedURI));` + FAKE);
  await nav(driver, 'Material'); await nav(driver, 'Übersicht');
  await driver.sleep(1500);
  console.log('errors', await driver.executeScript('return window.__errors'));
  console.log('card', await driver.executeScript("return document.querySelector('.dashboard-grid').innerText + ' | ' + (document.querySelector('.usage-chart')?.innerHTML ?? 'no chart')"));
  await driver.wait(until.elementLocated(By.css('.usage-chart canvas')), 10000);
  await shot(driver, win, 'dashboard');
  const canvas = await driver.findElement(By.css('.usage-chart .u-over'));
  await driver.actions().move({ origin: canvas, x: 200, y: 0 }).perform();
  await shot(driver, win, 'dashboard_hover');
  console.log('legend', await driver.findElement(By.css('.u-legend')).getText());
  await nav(driver, 'Material'); await driver.sleep(800); await shot(driver, win, 'material');
  await driver.findElement(By.xpath("//td[normalize-space()='PLA Basic']")).click(); await driver.sleep(800); await shot(driver, win, 'editor');
  await driver.findElement(By.xpath("//button[normalize-space()='Wiegen']")).click(); await driver.sleep(300);
  await driver.findElement(By.id('weigh-gross')).sendKeys('812'); await shot(driver, win, 'weigh');
  await driver.findElement(By.xpath("//button[normalize-space()='Abbrechen' and ancestor::div[@class='modal']]")).click();
  await driver.findElement(By.xpath("//button[normalize-space()='Abbrechen']")).click();
  await nav(driver, 'Drucke'); await driver.sleep(800); await shot(driver, win, 'prints');
  await driver.findElement(By.xpath("//button[normalize-space()='+ Druck erfassen']")).click(); await driver.sleep(300);
  await driver.findElement(By.css('[role=combobox]')).click(); await driver.sleep(300); await shot(driver, win, 'print_form');
  await driver.actions().sendKeys('\uE00C').perform();
  await driver.findElement(By.xpath("//button[normalize-space()='Abbrechen']")).click();
  await nav(driver, 'Projekte'); await driver.sleep(500);
  await driver.findElement(By.css('.project-toggle')).click(); await driver.sleep(500); await shot(driver, win, 'projects');
  await nav(driver, 'Protokoll'); await driver.sleep(500); await shot(driver, win, 'journal');
  console.log('csp', await driver.executeScript('return window.__csp'));
} finally {
  await app?.stop();
  profile.remove();
}
