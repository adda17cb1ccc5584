'use strict';
// Frames the bytes of a realistic receipt, as a model of the ESC/POS family prints it, with an
// ESC/POS tokenizer this project did not write (npos): every byte must be a known command or text,
// and the commands and the text must be what the receipt's tags ask for on that model. The second
// receipt holds graphics: logos, raster images (a large one, past the two-byte frame), a QR code
// and bar codes.
// Usage: node decodificar_recibo.js <imprimir_recibo program> [model, ppEscPosEpson by default]
//        [graficos].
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
const graficos = process.argv[4] === 'graficos';
const esperadoTexto = [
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

// The graphics receipt. Pictures as ASCII art ("1" black): a 576 x 912 one, whose raster (72 bytes a
// row) no longer fits the two length bytes of GS ( L, and a 10 x 3 V.
const GRANDE = Array.from({ length: 912 }, (_, y) =>
  Array.from({ length: 576 }, (_, x) => (x === y % 576 || (x + 3 * y) % 97 === 0 ? '1' : '0')).join(''));
const PEQUENA = ['1000000001', '0100000010', '0010000100'];
const QR = 'https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43261212345678000190650010000012341123456789' +
  '|2|1|1|3F8C1A2B9D0E4F5A6B7C8D9E0F1A2B3C4D5E6F70';
// Models whose key-code check takes only 1 and 0, so only the legacy logo command prints there; and
// the model without logo tags (they would print their content).
const SO_LEGADO = ['ppCustomPos', 'ppEscZJiang', 'ppEscDatecs'];
const SEM_LOGO = ['ppEscSunmi'];
function reciboGrafico(nome) {
  const partes = [];
  if (!SO_LEGADO.includes(nome))
    partes.push('</logo>');                                   // key codes 32 and 32
  partes.push('<bmp>' + GRANDE.join('\n') + '</bmp>');
  if (!SEM_LOGO.includes(nome))
    partes.push('<logo_kc1>1</logo_kc1><logo_kc2>0</logo_kc2></logo>');
  partes.push('<bmp>' + PEQUENA.join('\n') + '</bmp>', 'NFC-e 1234', '<qrcode>' + QR + '</qrcode>',
    '<ean13>7891234567895</ean13>', '<code128>AB-12</code128>', '<code128c>12345</code128c>', '</corte_total>');
  return '</zera>' + partes.join('\n');
}

// Commands that carry data, as the tokenizer's rows above do not describe them: the parameters, then
// the data as text, or a picture by its size and its black dots.
const Q = (nome, p, dados) => ({ cmd: nome, p, dados });
const I = (nome, p, pontos, tamanho) => ({ cmd: nome, p, pontos, tamanho });
const pontos = (arte) => arte.reduce((n, l) => n + [...l].filter((c) => c === '1').length, 0);
const le = (v, n) => Array.from({ length: n }, (_, k) => (v >> (8 * k)) & 0xff);
// GS ( L raster graphics (GS 8 L past 65535 bytes): stored, then printed.
function raster(arte) {
  const w = arte[0].length, h = arte.length, porLinha = Math.ceil(w / 8);
  return [I(10 + porLinha * h > 65535 ? 'GS 8L' : 'GS (L', [0x30, 0x70, 0x30, 1, 1, 0x31, ...le(w, 2), ...le(h, 2)],
    pontos(arte), porLinha * h), C('GS (L', 0x30, 0x32)];
}
// Column mode: spacing 16, 24-dot ESC * bands of 3 bytes a column (each followed by a line feed where
// the model wants one), the default spacing back.
function colunas(arte, comLF) {
  const c = Math.ceil(arte[0].length / 8) * 8;
  const r = [C('ESC 3', 16)];
  for (let y = 0; y < arte.length; y += 24) {
    r.push(I('ESC *', [0x21, ...le(c, 2)], pontos(arte.slice(y, y + 24)), c * 3));
    if (comLF)
      r.push(T('\n'));
  }
  return [...r, C('ESC 2')];
}
// Function 165 (model, module 4, level L, store, print) with the GS or ESC prefix and the first
// command given.
const qr165 = (nome, primeiro) => [C(nome, ...primeiro), C(nome, 0x31, 0x43, 4), C(nome, 0x31, 0x45, 0x30),
  Q(nome, [0x31, 0x50, 0x30], QR), C(nome, 0x31, 0x51, 0x30)];
// GS w, GS h, GS H (width 2, height 50, no text) and GS k.
const barras = (m, dados) => [C('GS w', 2), C('GS h', 50), C('GS H', 0), Q('GS k', [m, dados.length], dados)];
const G_EPSON = {
  logo: [C('GS (L', 0x30, 0x45, 0x20, 0x20, 1, 1)],          // key codes 32 32, scale 1 1
  grande: raster(GRANDE),
  legado: [C('FS p', 1, 0)],                                    // logo 1, scale 1
  pequena: colunas(PEQUENA, true),                              // key code 2 is 0: column mode
  qr: qr165('GS (k', [0x31, 0x41, 0x32, 0]),
  code128: barras(0x49, '{BAB-12'),
  code128c: barras(0x49, '{C\x01\x17\x2d'),                    // 012345 in pairs
  corte: [C('GS V', 0)],
};
const GRAFICOS = {
  ppEscPosEpson: G_EPSON,
  ppEscGPrinter: G_EPSON,
  ppEscPosStar: { ...G_EPSON, grande: colunas(GRANDE, false), pequena: colunas(PEQUENA, false) },
  ppEscSunmi: { ...G_EPSON, logo: [], grande: colunas(GRANDE, false), pequena: colunas(PEQUENA, false),
    qr: qr165('GS (k', [0x31, 0x41, 0, 0]) },
  // The logo numbered by the key codes' characters (none written: 0), its own ESC ( k, Code 128 without
  // subsets and no Code 128 C (its digits print as text).
  ppEscDiebold: { ...G_EPSON, logo: [C('GS 09', 0)], legado: [C('GS 09', 0)],
    qr: qr165('ESC (k', [0x31, 0x42, 0x30]), code128: barras(0x49, 'AB-12'), code128c: [T('12345')] },
  ppCustomPos: { ...G_EPSON, grande: colunas(GRANDE, true),
    qr: [C('GS (k', 0x31, 0x41, 0), C('GS (k', 0x31, 0x42, 4), C('GS (k', 0x31, 0x45, 0),
      Q('GS (k', [0x31, 0x50, 0x31], QR), C('GS (k', 0x31, 0x51, 0x31)], corte: [C('ESC i')] },
  ppEscZJiang: { ...G_EPSON, qr: [Q('ESC Z', [0, 0x4c, 4], QR)], corte: [C('GS V', 1)] },
  ppEscDatecs: { ...G_EPSON, qr: [C('GS S', 0), Q('GS Q<06>', [4, 1], QR)] },
};
function esperadoGrafico(g) {
  const r = [...modelo.zera];
  if (!SO_LEGADO.includes(nomeModelo))
    r.push(...g.logo, T('\n'));
  r.push(...g.grande, T('\n'));
  if (!SEM_LOGO.includes(nomeModelo))
    r.push(...g.legado, T('\n'));
  r.push(...g.pequena, T('\nNFC-e 1234\n'), ...g.qr, T('\n'), ...barras(0x43, '789123456789'), T('\n'),
    ...g.code128, T('\n'), ...g.code128c, T('\n'), ...g.corte);
  return r;
}
const esperado = graficos ? esperadoGrafico(GRAFICOS[nomeModelo]) : esperadoTexto;

// Parameter bytes of the commands this receipt may hold; anything else is a failure.
const PARAMETROS = {
  'ESC @': 0, 'ESC 2': 0, 'ESC 3': 1, 'ESC t': 1, 'ESC !': 1, 'ESC E': 1, 'ESC -': 1, 'ESC a': 1,
  'ESC M': 1, 'ESC p': 3, 'GS !': 1, 'GS B': 1, 'GS V': 1, 'FS .': 0, 'ESC i': 0, 'ESC m': 0,
  'DLE <14><01>': 2, 'GS w': 1, 'GS h': 1, 'GS H': 1, 'FS p': 2, 'GS 09': 1, 'GS S': 1,
};

// Commands whose size their own length fields give, read as the ESC/POS reference (or the model's
// manual) lays them out; each gives the decoded command and where it ends.
const bits = (buf) => buf.reduce((n, b) => { for (; b; b &= b - 1) ++n; return n; }, 0);
function enquadrado(nome, b, i, tamanho) {              // pL pH (or four bytes), then the body
  const inicio = i + tamanho, fim = inicio + (tamanho === 2 ? b.readUInt16LE(i) : b.readUInt32LE(i));
  const corpo = b.slice(inicio, Math.min(fim, b.length));
  if (corpo[1] === 0x70)                                 // raster: a, bx, by, c, width and height
    return { no: I(nome, [...corpo.slice(0, 10)], bits(corpo.slice(10)), corpo.length - 10), fim };
  if (corpo[1] === 0x50)                                 // QR store: the data past m
    return { no: Q(nome, [...corpo.slice(0, 3)], corpo.slice(3).toString('latin1')), fim };
  return { no: C(nome, ...corpo), fim };
}
function comDados(nome, b, i, p, campo, n) {             // p parameters, a length field, n bytes of data
  const inicio = i + p + campo;
  return { no: Q(nome, [...b.slice(i, i + p)], b.slice(inicio, inicio + n).toString('latin1')), fim: inicio + n };
}
const VARIAVEIS = {
  'GS (L': (b, i) => enquadrado('GS (L', b, i, 2),
  'GS 8L': (b, i) => enquadrado('GS 8L', b, i, 4),
  'GS (k': (b, i) => enquadrado('GS (k', b, i, 2),
  'ESC (k': (b, i) => enquadrado('ESC (k', b, i, 2),
  // m n d: the form with a length byte (m of 65 and above); n is kept among the parameters
  'GS k': (b, i) => (b[i] < 65 ? falhar('GS k without a length byte at ' + i) : comDados('GS k', b, i, 2, 0, b[i + 1])),
  // ZJiang: 00, level, module, L(2), d
  'ESC Z': (b, i) => comDados('ESC Z', b, i, 3, 2, b.readUInt16LE(i + 3)),
  // Datecs: module, level + 1, L(2), d
  'GS Q<06>': (b, i) => comDados('GS Q<06>', b, i, 2, 2, b.readUInt16LE(i + 2)),
  // m nL nH, then n columns of 1 byte (8-dot modes) or 3 (24-dot modes, m 32 and above)
  'ESC *': (b, i) => {
    const n = b.readUInt16LE(i + 1) * (b[i] >= 32 ? 3 : 1);
    return { no: I('ESC *', [...b.slice(i, i + 3)], bits(b.slice(i + 3, i + 3 + n)), n), fim: i + 3 + n };
  },
};

// The tokenizer's own table lacks three rows of the ESC/POS reference, added here with their sizes:
// ESC i and ESC m (the cuts of the older command set, no parameter) and DLE DC4 1 (the real-time
// drawer pulse, two parameters; npos only knows DLE DC4 followed by an ASCII digit). It lacks the QR
// function too (GS ( k, framed like its other GS ( functions), and the models' own commands: Diebold's
// ESC ( k (the same frame) and GS 0 9 logo (one parameter), Datecs's GS S (one) and GS Q 6 QR code
// (two, then data framed by two length bytes).
const regras = JSON.parse(JSON.stringify(npos.rules));
regras[0x1B]['i'] = 0;
regras[0x1B]['m'] = 0;
regras[0x10]['\x14\x01'] = 2;
regras[0x1D]['(k'] = [0, 'd16'];
regras[0x1B]['(k'] = [0, 'd16'];
regras[0x1D]['09'] = 1;
regras[0x1D]['S'] = 1;
regras[0x1D]['Q\x06'] = [2, 'd16'];
// A function name as printed: control bytes in angle brackets.
const nomeFuncao = (fn) => fn.replace(/[\x00-\x1f]/g, (c) => '<' + c.charCodeAt(0).toString(16).padStart(2, '0') + '>');

function falhar(msg) {
  console.error('FAIL: ' + msg);
  process.exit(1);
}

const entrada = graficos ? reciboGrafico(nomeModelo) : recibo;
const bytes = execFileSync(process.argv[2], [nomeModelo], { input: Buffer.from(entrada, 'utf8'), maxBuffer: 1 << 26 });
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
  const inicio = no.offset + 1 + no.fn.length;
  let fim;
  if (nome in VARIAVEIS) {
    const lido = VARIAVEIS[nome](bytes, inicio);
    fim = lido.fim;
    obtido.push(lido.no);
  } else if (nome in PARAMETROS) {
    fim = inicio + PARAMETROS[nome];
    obtido.push(C(nome, ...bytes.slice(inicio, fim)));
  } else {
    falhar('unexpected command ' + nome + ' at byte ' + no.offset);
  }
  if (fim > bytes.length)
    falhar(nome + ' at byte ' + no.offset + ' is cut short');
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
console.log('ok, ' + nomeModelo + (graficos ? ' with graphics' : '') + ': ' + bytes.length + ' bytes, ' + obtido.filter((x) => x.cmd).length + ' commands, all framed');
