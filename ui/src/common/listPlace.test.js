import { describe, expect, it } from 'vitest';
import { listPlacement } from './listPlace.js';

describe('the chooser list in the window', () => {
  const field = (top, height = 34) => ({ top, bottom: top + height, left: 40, width: 300 });
  it.each([
    // field top, window height, placed, room
    [100, 900, { top: '138px' }, '320px'],
    [700, 900, { bottom: '204px' }, '320px'],
    [500, 700, { bottom: '204px' }, '320px'],
    [150, 500, { top: '188px' }, '308px'],
    [40, 200, { top: '78px' }, '118px'],
  ])('a field at %i in a window %i high: %j, %s high', (top, windowHeight, placed, room) => {
    const place = listPlacement(field(top), windowHeight);
    expect(place).toMatchObject({ position: 'fixed', left: '40px', width: '300px', maxHeight: room, ...placed });
    expect(Object.keys(place)).toContain(Object.keys(placed)[0]);
    expect(Object.keys(place)).not.toContain(placed.top ? 'bottom' : 'top');
  });
});
