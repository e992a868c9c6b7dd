import { render } from 'preact';

render(<p>Trolvin</p>, document.getElementById('app'));
