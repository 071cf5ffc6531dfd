// A classic script, not a module: browsers load no module script from a
// file opened directly, so this one says what to do instead.
'use strict';
if (location.protocol === 'file:') {
  document.getElementById('frame').remove();
  document.getElementById('panel').remove();
  const p = document.createElement('p');
  p.id = 'unsupported';
  p.textContent = 'This browser does not load Nuvo\u2019s program from a file opened directly: serve the folder instead ' +
      '(./build.sh serve) and open http://127.0.0.1:8000/.';
  document.querySelector('main').appendChild(p);
}
