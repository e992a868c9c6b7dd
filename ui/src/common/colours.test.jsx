import { render } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { ColourDot, cssGradient, GradientCircle } from './colorSwatch.jsx';
import { colourChannels, contrastRatio, cssColour, hexColour, needsRing, SWATCH_SURFACES, swatchRingClass } from './colours.js';
import { paletteOf } from '../testing/palette.js';

describe('cssColour draws a stored text as the colour it means', () => {
  it.each([
    ['00AE42', '#00AE42'],
    ['#00AE42', '#00AE42'],
    [' 00ae42 ', '#00ae42'],
    ['fff', '#fff'],
    ['#FFFDE7', '#FFFDE7'],
    ['red', 'red'],
    ['00AE4', '00AE4'],
    ['#00AE42FF', '#00AE42FF'],
    ['', ''],
    [null, ''],
  ])('%j → %j', (stored, drawn) => {
    expect(cssColour(stored)).toBe(drawn);
  });

  it('reads the channels of both hexadecimal forms and nothing else', () => {
    expect(colourChannels('00AE42')).toEqual([0, 174, 66]);
    expect(colourChannels('#0a2')).toEqual([0, 170, 34]);
    expect(colourChannels('schwarz')).toBeNull();
    expect(hexColour('00AE42')).toBe('#00ae42');
    expect(hexColour('#0A2')).toBe('#00aa22');
    expect(hexColour('#00AE42FF')).toBeNull();
  });

  it('measures contrast by relative luminance', () => {
    expect(contrastRatio('#000000', '#FFFFFF')).toBeCloseTo(21, 5);
    expect(contrastRatio('#FFFFFF', '#000000')).toBeCloseTo(21, 5);
    expect(contrastRatio('#777777', '#777')).toBeCloseTo(1, 5);
    expect(contrastRatio('#767676', '#ffffff')).toBeCloseTo(4.54, 2);
    expect(contrastRatio('rot', '#ffffff')).toBeNull();
  });
});

describe('a swatch is ringed where it fades into its surface', () => {
  // colour, ringed on the light surface, ringed on the dark surface
  it.each([
    ['#FFFFFF', true, false],
    ['#ffffff', true, false],
    ['#EEEEEE', true, false],
    ['#FFFDE7', true, false],
    ['FFFDE7', true, false],
    ['#F4EE2A', true, false],
    ['#C0C0C0', true, false],
    ['#000000', false, true],
    ['#25282A', false, true],
    ['#1f2937', false, true],
    ['#0A2CA5', false, true],
    ['#3b82f6', false, false],
    ['#C12E1F', false, true],
    ['00AE42', true, false],
    ['kein Farbwert', true, true],
  ])('%s: light %s, dark %s', (colour, light, dark) => {
    expect(needsRing([colour], SWATCH_SURFACES.light)).toBe(light);
    expect(needsRing([colour], SWATCH_SURFACES.dark)).toBe(dark);
    const expected = [light && 'swatch-ring-light', dark && 'swatch-ring-dark'].filter(Boolean).join(' ');
    expect(swatchRingClass([colour])).toBe(expected);
  });

  it('rings a gradient when any of its colours fades', () => {
    expect(swatchRingClass(['#ff0000', '#00aa00'])).toBe('');
    expect(swatchRingClass(['#ff0000', '#ffffff'])).toBe('swatch-ring-light');
    expect(swatchRingClass(['#ffffff', '#000000'])).toBe('swatch-ring-light swatch-ring-dark');
  });

  it('judges against the surfaces the stylesheet paints', () => {
    expect(paletteOf('light')['--bg-content'].toLowerCase()).toBe(SWATCH_SURFACES.light);
    expect(paletteOf('dark')['--bg-content'].toLowerCase()).toBe(SWATCH_SURFACES.dark);
  });
});

describe('swatches draw the meant colour with their ring', () => {
  it('a dot', () => {
    const { container } = render(<ColourDot color="FFFDE7" className="color-dot" />);
    const dot = container.firstElementChild;
    expect(dot).toHaveStyle({ backgroundColor: '#FFFDE7' });
    expect(dot).toHaveClass('color-dot', 'swatch-dot', 'swatch-ring-light');
    expect(dot).not.toHaveClass('swatch-ring-dark');
  });

  it('a gradient circle and a gradient square', () => {
    const { container } = render(<GradientCircle colors={['000000', '#FFFDE7']} size={12} radius={5.5} />);
    const stops = [...container.querySelectorAll('stop')].map((s) => s.getAttribute('stop-color'));
    expect(stops).toEqual(['#000000', '#FFFDE7']);
    expect(container.querySelector('svg')).toHaveClass('swatch-ring-light', 'swatch-ring-dark');
    expect(cssGradient(['00AE42', 'red'])).toBe('linear-gradient(to bottom right, #00AE42 0%, red 100%)');
  });
});
