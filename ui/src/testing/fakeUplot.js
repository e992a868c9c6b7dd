// Stands in for uPlot in tests (jsdom draws no canvas): records what each
// chart was given, and draws a marked element into its target.
export default class FakePlot {
  static charts = [];

  static paths = { bars: (options) => ({ bars: options }) };

  constructor(options, data, target) {
    this.options = options;
    this.data = data;
    this.destroyed = false;
    this.element = document.createElement('div');
    this.element.className = 'uplot';
    target.append(this.element);
    FakePlot.charts.push(this);
  }

  setSize(size) {
    this.size = size;
  }

  destroy() {
    this.destroyed = true;
    this.element.remove();
  }
}
