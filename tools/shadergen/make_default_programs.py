#!/usr/bin/env python3
# Writes the engine's 25 default program texts (engine/shader/Cg/vs and ps, the shader caches the
# shader manager loads), all from the one description below, so that a change to a convention
# reaches every program alike. Usage:
#     make_default_programs.py ROOT           write ROOT/shader/Cg/{vs,ps}/<name>.asm_gl
#     make_default_programs.py --check ROOT   fail when a shipped file differs from this output
import os, sys
PALETTE_MATRICES = 64          # 3 registers a matrix
LIGHTS = 4

INPUTS = {  # name: (type, binding word, attribute)
    'Position': ('float4', 'POSITION', 0),
    'Weight0': ('float4', 'WEIGHT', 1),
    'Normal': ('float3', 'NORMAL', 2),
    'Color': ('float4', 'COLOR0', 3),
    'Weight1': ('float4', 'ATTR7', 7),
    'TexCoord0': ('float2', 'TEXCOORD0', 8),
    'TexCoord1': ('float2', 'TEXCOORD1', 9),
    'Tangent': ('float4', 'ATTR14', 14),
}

class Prog:
    def __init__(self):
        self.var = []      # '#var' lines
        self.decl = []     # PARAM / ATTRIB lines
        self.reg = 0
        self.number = 0
    def inp(self, name):
        t, word, attr = INPUTS[name]
        self.var.append('#var %s _Input.%s : $vin.%s : %s : %d : 1' % (t, name, word, word, self.number))
        self.number += 1
        self.decl.append('ATTRIB i%s = vertex.attrib[%d];' % (name, attr))
    def const(self, t, name, count=1, matrix=False):
        if matrix:
            self.var.append('#var %s %s :  : c[%d], %d : %d : 1' % (t, name, self.reg, count, self.number))
        elif count == 1:
            self.var.append('#var %s %s :  : c[%d] : %d : 1' % (t, name, self.reg, self.number))
        else:
            for i in range(count):
                self.var.append('#var %s %s[%d] :  : c[%d] : %d : 1' % (t, name, i, self.reg + i, self.number))
        if count == 1:
            self.decl.append('PARAM %s = program.local[%d];' % (name, self.reg))
        else:
            self.decl.append('PARAM %s[%d] = { program.local[%d..%d] };' % (name, count, self.reg, self.reg + count - 1))
        self.reg += count
        self.number += 1
    def sampler(self, name, unit):
        self.var.append('#var sampler2D %s :  : texunit %d : %d : 1' % (name, unit, self.number))
        self.number += 1

def vertex(name):
    parts = name.split('_')[1:]
    lit = 'L' in parts
    color = 'C' in parts
    sets = 2 if 'T2' in parts else (1 if 'T' in parts else 0)
    bump = 'B' in parts
    weights = 4 if 'W4' in parts else (2 if 'W2' in parts else 0)

    what = []
    what.append('lit with a normal' if lit else 'unlit')
    if color: what.append('vertex colour')
    if bump: what.append('tangent frame, lights passed in tangent space')
    if sets: what.append('%s texture set%s' % ('one' if sets == 1 else 'two', '' if sets == 1 else 's'))
    if weights: what.append('%d blend weights' % weights)

    p = Prog()
    p.inp('Position')
    if weights: p.inp('Weight0')
    if lit: p.inp('Normal')
    if color: p.inp('Color')
    if weights == 4: p.inp('Weight1')
    if sets >= 1: p.inp('TexCoord0')
    if sets == 2: p.inp('TexCoord1')
    if bump: p.inp('Tangent')

    p.const('float4x4', 'mtxWorldViewProj', 4, matrix=True)
    p.const('float4', 'vFogParameter')
    if not lit:
        p.const('float4', 'vConstantColor')
        p.const('float', 'fOpacity')
    elif bump:
        p.const('float4', 'aLightDirection', LIGHTS)
    else:
        p.const('float4', 'vAmbientColor')
        p.const('float4', 'aLightDirection', LIGHTS)
        p.const('float4', 'aDiffuseColor', LIGHTS)
        p.const('float4', 'aHalfVector', LIGHTS)
        p.const('float4', 'aSpecularColor', LIGHTS)
        p.const('float', 'fShininess')
        p.const('float', 'fOpacity')
    for k in range(sets):
        p.const('float4', 'vUVScale%d' % k)
        p.const('float4', 'vUVOffset%d' % k)
        if sets == 2:
            p.const('float', 'sUVSetIndex%d' % k)
    if weights:
        p.const('float4', 'aVertexBlend', 3 * PALETTE_MATRICES)
        p.decl.append('PARAM kBlend = { 765, 0.5, %s, 1 };' % ('%.1f' % (3 * (PALETTE_MATRICES - 1) + 0.5)))

    temps = []
    code = []
    P, N, T = 'iPosition', 'iNormal', 'iTangent'
    if weights:
        temps += ['rPos', 'rNormal', 'rIndex', 'rTmp']
        P, N = 'rPos', 'rNormal'
        if bump:
            temps.append('rTangent')
            T = 'rTangent'
        blended = [('rPos', 'iPosition', 'DP4'), ('rNormal', 'iNormal', 'DP3')]
        if bump: blended.append(('rTangent', 'iTangent', 'DP3'))
        code.append('# skinning: palette registers of the influences are 3 x matrix index; the')
        code.append('# index bytes arrive as index / 255, so x 765, +0.5 for ARL to round down;')
        code.append('# an index past the palette reads its last matrix, never beyond the array')
        if weights == 2:
            code.append('MAD rIndex, iWeight0, kBlend.x, kBlend.y;')
            infl = [('iWeight0.x', 'rIndex.z'), ('iWeight0.y', 'rIndex.w')]
        else:
            code.append('MAD rIndex, iWeight1, kBlend.x, kBlend.y;')
            infl = [('iWeight0.%s' % c, 'rIndex.%s' % c) for c in 'xyzw']
        code.append('MIN rIndex, rIndex, kBlend.z;')
        code.append('# position, normal%s: sum over the influences of weight x (rows of the matrix) . v'
                    % (' and tangent' if bump else ''))
        for n, (w, idx) in enumerate(infl):
            code.append('ARL aBlend.x, %s;' % idx)
            for dst, src, op in blended:
                for r, c in enumerate('xyz'):
                    code.append('%s rTmp.%s, aVertexBlend[aBlend.x%s], %s;' % (op, c, '' if r == 0 else ' + %d' % r, src))
                if n == 0:
                    code.append('MUL %s.xyz, rTmp, %s;' % (dst, w))
                else:
                    code.append('MAD %s.xyz, rTmp, %s, %s;' % (dst, w, dst))
        code.append('MOV rPos.w, kBlend.w;')
        code.append('# blended directions are renormalised')
        code.append('DP3 rNormal.w, rNormal, rNormal;')
        code.append('RSQ rNormal.w, rNormal.w;')
        code.append('MUL rNormal.xyz, rNormal, rNormal.w;')
        if bump:
            code.append('DP3 rTangent.w, rTangent, rTangent;')
            code.append('RSQ rTangent.w, rTangent.w;')
            code.append('MUL rTangent.xyz, rTangent, rTangent.w;')
            code.append('MOV rTangent.w, iTangent.w;')
    code.append('# clip position = mtxWorldViewProj . p, the matrix arriving column by column')
    temps.append('rClip')
    code.append('MUL rClip, mtxWorldViewProj[0], %s.x;' % P)
    code.append('MAD rClip, mtxWorldViewProj[1], %s.y, rClip;' % P)
    code.append('MAD rClip, mtxWorldViewProj[2], %s.z, rClip;' % P)
    code.append('MAD result.position, mtxWorldViewProj[3], %s.w, rClip;' % P)
    code.append('# fog factor, clamped and applied by the pixel program')
    code.append('DP4 result.fogcoord.x, vFogParameter, %s;' % P)

    if lit and not bump:
        temps += ['rLit', 'rCoef', 'rDiffuse', 'rSpecular', 'rColor']
        code.append('# lights: ambient + sum of max(0, N.L) x diffuse; the specular term from N.H and')
        code.append('# the shininess (LIT drops it for a light behind the surface); unused lights')
        code.append('# carry zero colours')
        code.append('MOV rLit.w, fShininess.x;')
        for i in range(LIGHTS):
            code.append('DP3 rLit.x, %s, aLightDirection[%d];' % (N, i))
            code.append('DP3 rLit.y, %s, aHalfVector[%d];' % (N, i))
            code.append('LIT rCoef, rLit;')
            if i == 0:
                code.append('MAD rDiffuse.xyz, rCoef.y, aDiffuseColor[0], vAmbientColor;')
                code.append('MUL rSpecular.xyz, rCoef.z, aSpecularColor[0];')
            else:
                code.append('MAD rDiffuse.xyz, rCoef.y, aDiffuseColor[%d], rDiffuse;' % i)
                code.append('MAD rSpecular.xyz, rCoef.z, aSpecularColor[%d], rSpecular;' % i)
        if color:
            code.append('# the vertex colour (B, G, R, A in memory order) modulates ambient and diffuse')
            code.append('MAD rColor.xyz, rDiffuse, iColor.zyxw, rSpecular;')
            code.append('MUL rColor.w, iColor.w, fOpacity.x;')
        else:
            code.append('ADD rColor.xyz, rDiffuse, rSpecular;')
            code.append('MOV rColor.w, fOpacity.x;')
        code.append('MOV result.color, rColor;')
    elif not lit:
        temps.append('rColor')
        if color:
            code.append('# colour: the vertex colour (B, G, R, A in memory order) x vConstantColor,')
            code.append('# alpha also x fOpacity')
            code.append('MUL rColor, iColor.zyxw, vConstantColor;')
            code.append('MUL rColor.w, rColor.w, fOpacity.x;')
        else:
            code.append('# colour: vConstantColor, alpha also x fOpacity')
            code.append('MOV rColor, vConstantColor;')
            code.append('MUL rColor.w, rColor.w, fOpacity.x;')
        code.append('MOV result.color, rColor;')
    if bump:
        temps.append('rBinormal')
        code.append('# binormal = cross(N, T) x T.w, the handedness')
        code.append('XPD rBinormal.xyz, %s, %s;' % (N, T))
        code.append('MUL rBinormal.xyz, rBinormal, %s.w;' % T)
        code.append('# light directions in tangent space (L.T, L.B, L.N): light i in texcoord[2 + i]')
        for i in range(LIGHTS):
            for c, axis in zip('xyz', (T, 'rBinormal', N)):
                code.append('DP3 result.texcoord[%d].%s, aLightDirection[%d], %s;' % (2 + i, c, i, axis))

    if sets == 1:
        code.append('# unit 0: uv x vUVScale0 + vUVOffset0')
        code.append('MAD result.texcoord[0].xy, iTexCoord0, vUVScale0, vUVOffset0;')
    elif sets == 2:
        temps += ['rDelta', 'rUV']
        code.append('# unit k reads set sUVSetIndexk (0 or 1), then uv x vUVScalek + vUVOffsetk')
        code.append('SUB rDelta, iTexCoord1, iTexCoord0;')
        for k in range(2):
            code.append('MAD rUV, sUVSetIndex%d.x, rDelta, iTexCoord0;' % k)
            code.append('MAD result.texcoord[%d].xy, rUV, vUVScale%d, vUVOffset%d;' % (k, k, k))

    out = ['!!ARBvp1.0', '# %s: %s.' % (name, ', '.join(what)),
           '# Compiled program text, profile arbvp1, entry main.']
    out += p.var
    out += p.decl
    out.append('TEMP %s;' % ', '.join(temps))
    if weights: out.append('ADDRESS aBlend;')
    out += code
    out.append('END')
    return '\n'.join(out) + '\n'

FOG = ['# fog: f = clamp(fogcoord), 1 at the near distance (and with fog off), 0 at the far one',
       'MOV_SAT rFog.x, fragment.fogcoord.x;',
       'LRP result.color.xyz, rFog.x, rColor, cFogColor;',
       'MOV result.color.w, rColor.w;']

def pixel(name):
    p = Prog()
    code = []
    temps = ['rColor', 'rFog']
    if name == 'ps_C':
        what = 'the interpolated colour'
        code.append('MOV rColor, fragment.color;')
    elif name == 'ps_C_T':
        what = 'the interpolated colour x texture unit 0'
        p.sampler('sTexture0', 0)
        code.append('TEX rColor, fragment.texcoord[0], texture[0], 2D;')
        code.append('MUL rColor, rColor, fragment.color;')
    elif name == 'ps_C_T2':
        what = 'the interpolated colour x texture unit 0 x unit 1 (the second set modulates)'
        p.sampler('sTexture0', 0)
        p.sampler('sTexture1', 1)
        temps.append('rSecond')
        code.append('TEX rColor, fragment.texcoord[0], texture[0], 2D;')
        code.append('TEX rSecond, fragment.texcoord[1], texture[1], 2D;')
        code.append('MUL rColor, rColor, rSecond;')
        code.append('MUL rColor, rColor, fragment.color;')
    else:
        normalSet = 1 if name == 'ps_N_T2' else 0
        what = ('tangent-space normal mapping: base from unit 0, normal map from unit 1 (set %d)'
                % normalSet)
        p.const('float4', 'vAmbientColor')
        p.const('float4', 'aDiffuseColor', LIGHTS)
        p.const('float', 'fOpacity')
        p.sampler('sBaseMap', 0)
        p.sampler('sNormalMap', 1)
        p.decl.append('PARAM kNormal = { 2, -1, 0, 0 };')
        temps += ['rBase', 'rNormal', 'rDot']
        code.append('TEX rBase, fragment.texcoord[0], texture[0], 2D;')
        code.append('TEX rNormal, fragment.texcoord[%d], texture[1], 2D;' % normalSet)
        code.append('# the normal from the map: 2 x texel - 1')
        code.append('MAD rNormal.xyz, rNormal, kNormal.x, kNormal.y;')
        code.append('# ambient + sum of max(0, N.L) x diffuse, light i in tangent space in texcoord[2 + i]')
        for i in range(LIGHTS):
            code.append('DP3 rDot.x, rNormal, fragment.texcoord[%d];' % (2 + i))
            code.append('MAX rDot.x, rDot.x, kNormal.z;')
            code.append('MAD rColor.xyz, rDot.x, aDiffuseColor[%d], %s;'
                        % (i, 'vAmbientColor' if i == 0 else 'rColor'))
        code.append('# times the base, clamped like an interpolated colour; alpha fOpacity x base alpha')
        code.append('MUL_SAT rColor.xyz, rColor, rBase;')
        code.append('MUL rColor.w, rBase.w, fOpacity.x;')
    p.decl.append('PARAM cFogColor = state.fog.color;')
    out = ['!!ARBfp1.0', '# %s: %s, then fog.' % (name, what),
           '# Compiled program text, profile arbfp1, entry main.']
    out += p.var + p.decl
    out.append('TEMP %s;' % ', '.join(temps))
    out += code + FOG
    out.append('END')
    return '\n'.join(out) + '\n'

VS = ['vs', 'vs_C', 'vs_L', 'vs_T', 'vs_T2', 'vs_C_T', 'vs_C_T2', 'vs_L_C', 'vs_L_T', 'vs_L_T2',
      'vs_L_C_T', 'vs_L_C_T2', 'vs_L_W2', 'vs_L_W4', 'vs_L_T_W2', 'vs_L_T_W4', 'vs_L_B_T',
      'vs_L_B_T2', 'vs_L_B_T_W2', 'vs_L_B_T_W4']
PS = ['ps_C', 'ps_C_T', 'ps_C_T2', 'ps_N_T', 'ps_N_T2']

def main(argv):
    check = len(argv) == 3 and argv[1] == '--check'
    if len(argv) != (3 if check else 2):
        sys.stderr.write('usage: make_default_programs.py [--check] ROOT\n')
        return 2
    root = argv[-1]
    programs = [('vs', n, vertex(n)) for n in VS] + [('ps', n, pixel(n)) for n in PS]
    differing = []
    for folder, name, text in programs:
        path = '%s/shader/Cg/%s/%s.asm_gl' % (root, folder, name)
        if check:
            try:
                with open(path) as f:
                    if f.read() != text:
                        differing.append(path)
            except OSError:
                differing.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)
    for path in differing:
        sys.stderr.write('%s differs from the generator: run make_default_programs.py %s\n'
                         % (path, root))
    return 1 if differing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
