import { describe, expect, it } from 'vitest';
import { gradientStops } from './colorSwatch.jsx';

describe('gradientStops', () => {
  it.each([
    [['#f00', '#0f0'], ['0%', '100%']],
    [['#f00', '#0f0', '#00f'], ['0%', '50%', '100%']],
    [['a', 'b', 'c', 'd', 'e'], ['0%', '25%', '50%', '75%', '100%']],
  ])('%j', (colors, offsets) => {
    expect(gradientStops(colors)).toEqual(colors.map((color, i) => ({ color, offset: offsets[i] })));
  });
});
