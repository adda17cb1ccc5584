'use strict';
// Frames the bytes of a realistic receipt, as a model of the ESC/POS family prints it, with an
// ESC/POS tokenizer this project did not write (npos): every byte must be a known command or text,
// and the commands and the text must be what the receipt's tags ask for on that model.
// Usage: node decodificar_recibo.js <imprimir_recibo program> [model, ppEscPosEpson by default].
// Exit 77 (skipped) when the tokenizer is not installed.

const { execFileSync } = require('child_process');

let npos, iconv;
try {
  npos = require('npos');
  iconv = require('iconv-lite');
} catch (e) {
  console.log('npos is not installed here (scripts/setup.sh installs it): skipped');
  process.exit(77);
}

const COLUNAS = 48;
const centro = (s, n) => ' '.repeat(Math.floor((n - s.length) / 2)) + s + ' '.repeat(n - s.length - Math.floor((n - s.length) / 2));
const linha = (esquerda, direita) => esquerda.padEnd(COLUNAS - direita.length) + direita;

const itens = [
  ['Pão francês 10 x 0,80', 'R$ 8,00'],
  ['Café torrado 500 g', 'R$ 15,90'],
  ['Açúcar cristal 1 kg', 'R$ 3,50'],
];
const recibo = [
  '</zera><e><ce><n>PADARIA SÃO JOÃO</n></ce></e>',
  '<ce>CNPJ 12.345.678/0001-90</ce>',
  '</linha_dupla>',
  ...itens.map(([d, p]) => linha(d, p)),
  '</linha_simples>',
  '<n>' + linha('TOTAL', 'R$ 27,40') + '</n>',
  '<s>Cartão de crédito</s>',
  '<in> APROVADO </in>',
  '<ad><n>Volte sempre</n></ad>',
  '</abre_gaveta></corte>',
].join('\n');

// What the tags ask for, written from the tags' meaning: commands by name with their parameters,
// text as the customer reads it. The models differ in how they reset, open the drawer and cut.
const C = (nome, ...p) => ({ cmd: nome, p });
const T = (texto) => ({ texto });
const EPSON = {
  zera: [C('ESC @'), C('ESC 2'), C('ESC t', 2)],         // reset, default spacing, page 850
  gaveta: [C('ESC p', 0, 50, 200)],                      // drawer 1, 50 and 200 (x 2 ms)
  corte: [C('GS V', 0)],
};
const MODELOS = {
  ppEscPosEpson: EPSON,
  ppEscDiebold: EPSON,
  ppEscGPrinter: EPSON,
  ppEscDatecs: EPSON,
  ppCustomPos: { ...EPSON, corte: [C('ESC i')] },
  ppEscZJiang: { ...EPSON, corte: [C('GS V', 1)] },
  // FS . leaves the double-byte mode before the code page; the drawer pulse is in 31 ms units.
  ppEscPosStar: {
    ...EPSON,
    zera: [C('ESC @'), C('ESC 2'), C('FS .'), C('ESC t', 2)],
    gaveta: [C('DLE <14><01>', 0, 6)],
  },
  ppEscSunmi: { ...EPSON, zera: [C('ESC @'), C('ESC M', 0), C('ESC 2'), C('FS .'), C('ESC t', 2)] },
};
const nomeModelo = process.argv[3] || 'ppEscPosEpson';
const modelo = MODELOS[nomeModelo];
if (!modelo) {
  console.error('FAIL: no expectation for the model ' + nomeModelo);
  process.exit(1);
}
const esperado = [
  ...modelo.zera,                                         // </zera>
  C('ESC !', 0x20), T('    '),                              // <e>; centred in 24 expanded columns
  C('ESC !', 0x28), T('PADARIA SÃO JOÃO'), C('ESC !', 0x20), // bold on and off, expanded kept
  T('    '), C('ESC !', 0x00),                              // </e>
  T('\n' + centro('CNPJ 12.345.678/0001-90', COLUNAS) + '\n' + '='.repeat(COLUNAS) + '\n' +
    itens.map(([d, p]) => linha(d, p) + '\n').join('') + '-'.repeat(COLUNAS) + '\n'),
  C('ESC !', 0x08), T(linha('TOTAL', 'R$ 27,40')), C('ESC !', 0x00), T('\n'),
  C('ESC !', 0x80), T('Cartão de crédito'), C('ESC !', 0x00), T('\n'),
  C('GS B', 1), T(' APROVADO '), C('GS B', 0), T('\n'),
  T(' '.repeat(COLUNAS - 'Volte sempre'.length)), C('ESC !', 0x08), T('Volte sempre'), C('ESC !', 0x00),
  T('\n'), ...modelo.gaveta, ...modelo.corte,
];

// Parameter bytes of the commands this receipt may hold; anything else is a failure.
const PARAMETROS = {
  'ESC @': 0, 'ESC 2': 0, 'ESC 3': 1, 'ESC t': 1, 'ESC !': 1, 'ESC E': 1, 'ESC -': 1, 'ESC a': 1,
  'ESC M': 1, 'ESC p': 3, 'GS !': 1, 'GS B': 1, 'GS V': 1, 'FS .': 0, 'ESC i': 0, 'ESC m': 0,
  'DLE <14><01>': 2,
};

// The tokenizer's own table lacks three rows of the ESC/POS reference, added here with their sizes:
// ESC i and ESC m (the cuts of the older command set, no parameter) and DLE DC4 1 (the real-time
// drawer pulse, two parameters; npos only knows DLE DC4 followed by an ASCII digit).
const regras = JSON.parse(JSON.stringify(npos.rules));
regras[0x1B]['i'] = 0;
regras[0x1B]['m'] = 0;
regras[0x10]['\x14\x01'] = 2;
// A function name as printed: control bytes in angle brackets.
const nomeFuncao = (fn) => fn.replace(/[\x00-\x1f]/g, (c) => '<' + c.charCodeAt(0).toString(16).padStart(2, '0') + '>');

function falhar(msg) {
  console.error('FAIL: ' + msg);
  process.exit(1);
}

const bytes = execFileSync(process.argv[2], [nomeModelo], { input: Buffer.from(recibo, 'utf8') });
const ast = npos.parser(regras).analyze(bytes);
if (ast.error)
  falhar('the tokenizer could not frame the output: ' + ast.error.message);

const obtido = [];
let coberto = 0;
for (const no of ast.tree) {
  if (no.offset !== coberto)
    falhar('bytes ' + coberto + '..' + no.offset + ' belong to no command or text');
  if (no.ascii === 'STX') {
    const texto = iconv.decode(bytes.slice(no.offset, no.offset + no.length), 'cp850');
    if (obtido.length && obtido[obtido.length - 1].texto !== undefined)
      obtido[obtido.length - 1].texto += texto;
    else
      obtido.push(T(texto));
    coberto = no.offset + no.length;
    continue;
  }
  const nome = no.ascii + ' ' + nomeFuncao(no.fn);
  if (!(nome in PARAMETROS))
    falhar('unexpected command ' + nome + ' at byte ' + no.offset);
  const inicio = no.offset + 1 + no.fn.length;
  const fim = inicio + PARAMETROS[nome];
  if (fim > bytes.length)
    falhar(nome + ' at byte ' + no.offset + ' is cut short');
  obtido.push(C(nome, ...bytes.slice(inicio, fim)));
  // The tokenizer also swallows NUL bytes that follow a command; only those may lie past it.
  for (let i = fim; i < Math.min(no.offset + no.length, bytes.length); ++i)
    if (bytes[i] !== 0)
      falhar(nome + ' at byte ' + no.offset + ' is framed longer than its parameters');
  coberto = Math.max(fim, Math.min(no.offset + no.length, bytes.length));
}
if (coberto !== bytes.length)
  falhar('the output ends inside a command');

// Text next to text is one run, however the expectation above is split for reading.
const juntar = (lista) => lista.reduce((r, x) => {
  if (x.texto !== undefined && r.length && r[r.length - 1].texto !== undefined)
    r[r.length - 1] = T(r[r.length - 1].texto + x.texto);
  else
    r.push(x);
  return r;
}, []);
const a = JSON.stringify(obtido, null, 1), b = JSON.stringify(juntar(esperado), null, 1);
if (a !== b) {
  console.error('decoded:\n' + a + '\nexpected:\n' + b);
  falhar('the decoded receipt is not what the tags ask for');
}
console.log('ok, ' + nomeModelo + ': ' + bytes.length + ' bytes, ' + obtido.filter((x) => x.cmd).length + ' commands, all framed');
