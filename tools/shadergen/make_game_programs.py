#!/usr/bin/env python3
# Writes the game's compiled program texts (the shader groups' caches) into FOLDER/data/Shader/:
# "v<stem>.asm_kvx" and "p<stem>.asm_kvx" for every stem of the car, course (each variant its
# own), effect, shadow-map, toon and outline tables, and "<program>.asm_kvx" for the programs
# that createShader names. A file is the program text plus one byte, which the reader drops.
# Beside them the shader manager's caches of the game's own sources ("alpha_mask_ps_C_T2.asm_gl").
# Every program is ARB text, whatever profile its table names; the "#var" lines, registers,
# vertex bindings and fog come from the one writer of make_default_programs.py. Usage:
#     make_game_programs.py FOLDER
#
# Conventions the shader groups rely on (numbers ours):
# - Vertex constants: "mtxWorldViewProj" at c[0..3], rows as the callbacks upload them
#   (clip = (row0.p, row1.p, row2.p, row3.p)); 3x4 matrices three rows; "aVertexBlend" rows,
#   three registers a matrix, 64 matrices.
# - Colour = material colour x vertex colour x base map (unit of s2ColorMap) x second map x
#   shadow, then the variant, then fog or scattering, as each row lists its terms.
# - Car fog: g_v4FogParameter (fog colour, scale); f = clamp(scale x view depth),
#   colour = lerp(colour, fog colour, f). Course scattering: f = clamp(g_f4SunColor.w x view
#   depth), colour = lerp(colour, g_f3Rayleigh, f).
# - Night variants multiply the colour by 0.5, rain variants by 0.75 (NR by both); the lamps'
#   stems (LIT_AT_NIGHT) are lit at night: their night variants multiply it by 2 instead.
# - Error stems draw flat magenta (1, 0, 1, 1).
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_default_programs import Prog

NIGHT, RAIN = 0.5, 0.75
# The course's lamps draw with these stems (tools/coursegen's street lamps' heads): unlit by day,
# lit at night.
LIT_AT_NIGHT, LAMP_NIGHT = ('sp',), 2.0
DEPTH_BIAS = 0.005
# The narrowest toon ramp: a boundary width of 1 still ramps, over this much of N . -light.
TONE_BAND_MIN = 1e-4
PALETTE = 64

def decl_parts(decl):
    text = decl[3:] if decl.startswith('vd_') else decl
    parts, i = [], 0
    while i < len(text):
        for token in ('T2', 'W2', 'W4', 'P', 'N', 'C', 'T', 'B'):
            if text.startswith(token, i):
                parts.append(token)
                i += len(token)
                break
        else:
            i += 1
    return parts

def textured(decl):
    parts = decl_parts(decl)
    return 'T' in parts or 'T2' in parts

class Row:
    def __init__(self, stem, decl, terms, vconsts=(), pconsts=(), samplers=()):
        self.stem, self.decl, self.terms = stem, decl, set(terms)
        self.vconsts, self.pconsts, self.samplers = list(vconsts), list(pconsts), list(samplers)

def clamp01(target):
    return ['MAX rTmp.x, rTmp.x, kUnit.x;', 'MIN %s, rTmp.x, kUnit.y;' % target]

def vertex_program(row):
    parts = decl_parts(row.decl)
    p = Prog()
    p.inp('Position')
    skin = 'W2' in parts and 'skin' in row.terms
    if skin:
        p.inp('Weight0')
    if 'N' in parts:
        p.inp('Normal')
    if 'C' in parts and 'vcolor' in row.terms:
        p.inp('Color')
    sets = 2 if 'T2' in parts else (1 if 'T' in parts else 0)
    if sets >= 1:
        p.inp('TexCoord0')
    if sets == 2:
        p.inp('TexCoord1')
    p.const('float4x4', 'mtxWorldViewProj', 4, matrix=True)
    for name, count in row.vconsts:
        if count == 1:
            p.const('float4', name)
        elif name == 'aVertexBlend':
            p.const('float4', name, count)
        else:
            p.const('float%dx4' % count, name, count, matrix=True)
    names = [n for n, _ in row.vconsts]
    temps, code = ['rPos', 'rTmp'], []
    if skin:
        temps += ['rIndex', 'rSkin']
        p.decl.append('PARAM kBlend = { 765, 0.5, %.1f, 1 };' % (3 * (PALETTE - 1) + 0.5))
        code.append('# two influences: weights in x, y, matrix indices in z, w (bytes / 255)')
        code.append('MAD rIndex, iWeight0, kBlend.x, kBlend.y;')
        code.append('MIN rIndex, rIndex, kBlend.z;')
        for n, (w, idx) in enumerate((('iWeight0.x', 'rIndex.z'), ('iWeight0.y', 'rIndex.w'))):
            code.append('ARL aBlend.x, %s;' % idx)
            for r, c in enumerate('xyz'):
                code.append('DP4 rSkin.%s, aVertexBlend[aBlend.x%s], iPosition;'
                            % (c, '' if r == 0 else ' + %d' % r))
            if n == 0:
                code.append('MUL rPos.xyz, rSkin, %s;' % w)
            else:
                code.append('MAD rPos.xyz, rSkin, %s, rPos;' % w)
        code.append('MOV rPos.w, kBlend.w;')
    else:
        code.append('MOV rPos, iPosition;')
    code.append('# clip position: the rows of mtxWorldViewProj')
    for k, c in enumerate('xyzw'):
        code.append('DP4 result.position.%s, mtxWorldViewProj[%d], rPos;' % (c, k))
    if 'shimmer' in row.terms:
        # The vertex colour bends the lookup; the colour is the material's alone.
        code.append('MOV result.texcoord[4], iColor.zyxw;')
        code.append('MOV result.color, g_f4MaterialColor;')
    elif 'vcolor' in row.terms and 'C' in parts:
        code.append('MOV result.color, iColor.zyxw;')
    elif 'matcolor' in row.terms and 'g_f4MaterialColor' in names:
        code.append('MOV result.color, g_f4MaterialColor;')
    else:
        p.decl.append('PARAM kWhite = { 1, 1, 1, 1 };')
        code.append('MOV result.color, kWhite;')
    if ('matcolor' in row.terms and 'vcolor' in row.terms and 'C' in parts
            and 'g_f4MaterialColor' in names and 'shimmer' not in row.terms):
        code[-1:] = ['MUL result.color, iColor.zyxw, g_f4MaterialColor;']
    if sets >= 1:
        code.append('MOV result.texcoord[0], iTexCoord0;')
        code.append('MOV result.texcoord[1], %s;' % ('iTexCoord1' if sets == 2 else 'iTexCoord0'))
    if 'shadow' in row.terms:
        mtx = 'm4Local2ShadowMap' if 'm4Local2ShadowMap' in names else 'm4Local2ShadowMap0'
        code.append('# shadow-map coordinates of the vertex')
        for k, c in enumerate('xyzw'):
            code.append('DP4 result.texcoord[2].%s, %s[%d], rPos;' % (c, mtx, k))
    if 'lightmap' in row.terms:
        code.append('# light-map coordinates of the vertex, one set a map')
        for m in range(2):
            for k, c in enumerate('xyzw'):
                code.append('DP4 result.texcoord[%d].%s, m4Local2LightMap%d[%d], rPos;' % (5 + m, c, m, k))
    if ('specular' in row.terms or 'fresnel' in row.terms) and 'N' in parts:
        code.append('# the normal in view space for specular and fresnel')
        for r, c in enumerate('xyz'):
            code.append('DP3 result.texcoord[4].%s, mtxWorldView[%d], iNormal;' % (c, r))
    fog = 'fog' in row.terms or 'scatter' in row.terms
    if fog:
        # Vertex programs have no saturation: the factor is clamped to [0, 1] by hand.
        p.decl.append('PARAM kUnit = { 0, 1, 0, 0 };')
        code.append('# fog: the view depth is -(row 2 of the world-view matrix . p)')
        code.append('DP4 rTmp.x, mtxWorldView[2], rPos;')
        if 'fog' in row.terms:
            code.append('MUL rTmp.x, -rTmp.x, g_v4FogParameter.w;')
            code += clamp01('result.texcoord[7].w')
            code.append('MOV result.texcoord[7].xyz, g_v4FogParameter;')
        else:
            code[-1:] = ['# scattering: the distance from the camera, in world space']
            code.append('DP4 rTmp.x, mtxWorld[0], rPos;')
            code.append('DP4 rTmp.y, mtxWorld[1], rPos;')
            code.append('DP4 rTmp.z, mtxWorld[2], rPos;')
            code.append('SUB rTmp.xyz, rTmp, g_f4CameraPos_World;')
            code.append('DP3 rTmp.w, rTmp, rTmp;')
            code.append('RSQ rTmp.w, rTmp.w;')
            code.append('RCP rTmp.w, rTmp.w;')
            code.append('MUL rTmp.x, rTmp.w, g_f4SunColor.w;')
            code += clamp01('result.texcoord[7].w')
            code.append('MOV result.texcoord[7].xyz, g_f3Rayleigh;')
    if 'toon' in row.terms:
        code.append('# the normal in world space for the toon tone')
        for r, c in enumerate('xyz'):
            code.append('DP3 result.texcoord[3].%s, mtxWorld[%d], iNormal;' % (c, r))
    if 'point' in row.terms:
        p.decl.append('PARAM kPointSize = { 8, 0, 0, 0 };')
        code.append('MOV result.pointsize, kPointSize.x;')
    out = ['!!ARBvp1.0', '# v%s: %s.' % (row.stem, ', '.join(sorted(row.terms)) or 'transform'),
           '# Compiled program text, profile arbvp1, entry main.']
    out += p.var + p.decl
    out.append('TEMP %s;' % ', '.join(temps))
    if skin:
        out.append('ADDRESS aBlend;')
    out += code + ['END']
    return '\n'.join(out) + '\n'

# Studio-range BT.601 (Y 16-235, U and V 16-240 about 128), the movie's planes.
YUV_OFFSET = (16.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0)
YUV_ROWS = ((1.164383, 0.0, 1.596027), (1.164383, -0.391762, -0.812968), (1.164383, 2.017232, 0.0))

def yuv_composition(p, temps):
    temps.append('rYuv')
    p.decl.append('PARAM kYuvOffset = { %r, %r, %r, 0 };' % YUV_OFFSET)
    for c, row in zip('RGB', YUV_ROWS):
        p.decl.append('PARAM kYuv%s = { %r, %r, %r, 0 };' % ((c,) + row))
    return ['# the colour of the three luminance planes: Y at the first coordinates, U and V at',
            '# the second; rgb = the rows . (y, u, v - offset), clamped',
            'TEX rTex, fragment.texcoord[0], texture[0], 2D;',
            'MOV rYuv.x, rTex.x;',
            'TEX rTex, fragment.texcoord[1], texture[1], 2D;',
            'MOV rYuv.y, rTex.x;',
            'TEX rTex, fragment.texcoord[1], texture[2], 2D;',
            'MOV rYuv.z, rTex.x;',
            'SUB rYuv.xyz, rYuv, kYuvOffset;',
            'DP3_SAT rTex.x, rYuv, kYuvR;',
            'DP3_SAT rTex.y, rYuv, kYuvG;',
            'DP3_SAT rTex.z, rYuv, kYuvB;',
            'MUL rColor.xyz, rColor, rTex;']

def pixel_program(row, variant=''):
    p = Prog()
    code, temps = [], ['rColor', 'rTex']
    if 'error' in row.terms:
        p.decl.append('PARAM kMagenta = { 1, 0, 1, 1 };')
        out = ['!!ARBfp1.0', '# p%s: flat magenta, the error material.' % row.stem,
               '# Compiled program text, profile arbfp1, entry main.']
        out += p.var + p.decl + ['MOV result.color, kMagenta;', 'END']
        return '\n'.join(out) + '\n'
    for name in row.pconsts:
        p.const('float4', name)
    for name, unit in row.samplers:
        p.sampler(name, unit)
    code.append('MOV rColor, fragment.color;')
    if 'yuv' in row.terms:
        code += yuv_composition(p, temps)
    if 'nuvoSA_color' in row.pconsts:
        code.append('MUL rColor, rColor, nuvoSA_color;')
    units = dict(row.samplers)
    for name, coord in (('s2ColorMap', 0), ('s2BaseMap', 0), ('s2ColorMap2', 1)):
        if name in units and not (name == 's2ColorMap' and ('shimmer' in row.terms
                                                            or 'yuv' in row.terms)):
            code.append('TEX rTex, fragment.texcoord[%d], texture[%d], 2D;' % (coord, units[name]))
            code.append('MUL rColor, rColor, rTex;')
    if 'shimmer' in row.terms:
        p.decl.append('PARAM kShimmer = { 0.5, 0.5, 0, 0 };')
        code.append('# shimmer: the map (the previous frame) read where the vertex colour bends it,')
        code.append('# (colour - 0.5) x 0.5 in texture space')
        code.append('SUB rTex.xy, fragment.texcoord[4], kShimmer;')
        code.append('MAD rTex.xy, rTex, kShimmer.x, fragment.texcoord[0];')
        code.append('TEX rTex, rTex, texture[%d], 2D;' % units['s2ColorMap'])
        code.append('MUL rColor, rColor, rTex;')
    if 'lightmap' in row.terms:
        temps.append('rLight')
        code.append('# light maps: the two maps added, at most full light, light the colour')
        code.append('TXP rTex, fragment.texcoord[5], texture[%d], 2D;' % units['s2Light0'])
        code.append('TXP rLight, fragment.texcoord[6], texture[%d], 2D;' % units['s2Light1'])
        code.append('ADD_SAT rLight, rLight, rTex;')
        code.append('MUL rColor.xyz, rColor, rLight;')
    shadow_unit = next((units[n] for n in ('s2Shadow', 's2Shadow0') if n in units), None)
    if 'shadow' in row.terms and shadow_unit is not None and 'depth' not in row.terms:
        code.append('# shadow: the map at the projected position picks between the shadow colour')
        code.append('# and full light')
        p.decl.append('PARAM kOne = { 1, 1, 1, 1 };')
        code.append('TXP rTex, fragment.texcoord[2], texture[%d], 2D;' % shadow_unit)
        code.append('LRP rTex.xyz, rTex, kOne, nuvoSA_shadowColor;')
        code.append('MUL rColor.xyz, rColor, rTex;')
    lit = None
    if 'shadow' in row.terms and shadow_unit is not None and 'depth' in row.terms:
        # The shadow map holds window depth in red (the shadow-map programs write it); a point
        # farther from the light than the stored depth, beyond the bias, is in shadow.
        temps.append('rLit')
        p.decl.append('PARAM kDepth = { %s, 0, 1, 0.5 };' % repr(DEPTH_BIAS))
        code.append('# shadow: depth compare of the projected depth with the stored one')
        code.append('TXP rTex, fragment.texcoord[2], texture[%d], 2D;' % shadow_unit)
        code.append('RCP rLit.y, fragment.texcoord[2].w;')
        code.append('MUL rLit.y, fragment.texcoord[2].z, rLit.y;')
        # Every depth map is fitted over its casters only, whose depth fills [0.5, 1]: a
        # receiver farther from the light (a body point behind the head parts, a road point
        # under or beyond the cars, where the light-space warp stretches depth) is compared as
        # at the far end, behind a stored caster in shadow and lit where the map holds nothing.
        code.append('# beyond the map\'s far end compared as at it')
        code.append('MIN rLit.y, rLit.y, kDepth.z;')
        code.append('ADD rLit.x, rTex.x, kDepth.x;')
        code.append('SUB rLit.x, rLit.x, rLit.y;')
        code.append('CMP rLit.x, rLit.x, kDepth.y, kDepth.z;')
        lit = 'rLit.x'
        if 'toon' not in row.terms:
            p.decl.append('PARAM kOne = { 1, 1, 1, 1 };')
            code.append('LRP rTex.xyz, rLit.x, kOne, nuvoSA_shadowColor;')
            code.append('MUL rColor.xyz, rColor, rTex;')
    if 'specular' in row.terms or 'fresnel' in row.terms:
        temps.append('rNormal')
        p.decl.append('PARAM kFacing = { 1, 0, 0, 0 };')
        code.append('# d: how squarely the surface faces the viewer (view space, viewer along +z)')
        code.append('DP3 rNormal.w, fragment.texcoord[4], fragment.texcoord[4];')
        code.append('RSQ rNormal.w, rNormal.w;')
        code.append('MUL_SAT rNormal.x, fragment.texcoord[4].z, rNormal.w;')
        if 'specular' in row.terms:
            code.append('# specular: nuvoSA_spec.rgb x d ^ nuvoSA_spec.w, added')
            code.append('POW rNormal.y, rNormal.x, nuvoSA_spec.w;')
            code.append('MAD rColor.xyz, nuvoSA_spec, rNormal.y, rColor;')
        if 'fresnel' in row.terms:
            code.append('# fresnel: nuvoSA_fresnel.rgb x (1 - d), added')
            code.append('SUB rNormal.z, kFacing.x, rNormal.x;')
            code.append('MAD rColor.xyz, nuvoSA_fresnel, rNormal.z, rColor;')
    if 'toon' in row.terms:
        temps.append('rTone')
        p.decl.append('PARAM kTone = { 1, 0.5, 0, %s };' % repr(TONE_BAND_MIN))
        code.append('# toon tone: half light below the threshold of N . -light, full light from')
        code.append('# (1 - boundary width) above it, a ramp between')
        code.append('DP3 rTone.x, fragment.texcoord[3], -h4AmbientLight;')
        code.append('SUB rTone.x, rTone.x, h4FresnelParameter.z;')
        code.append('SUB rTone.y, kTone.x, h4FresnelParameter.w;')
        code.append('MAX rTone.y, rTone.y, kTone.w;')
        code.append('RCP rTone.y, rTone.y;')
        code.append('MUL_SAT rTone.x, rTone.x, rTone.y;')
        code.append('MAD rTone.x, rTone.x, kTone.y, kTone.y;')
        if lit:
            code.append('# in the shadow map\'s shadow at most the half tone')
            code.append('CMP rTone.y, -%s, kTone.x, kTone.y;' % lit)
            code.append('MIN rTone.x, rTone.x, rTone.y;')
        code.append('# camera light: n.v x h4CameraLight.w added to the tone (v = -camera')
        code.append('# forward, h4CameraLight.xyz)')
        code.append('DP3_SAT rTone.z, fragment.texcoord[3], -h4CameraLight;')
        code.append('MAD rTone.x, rTone.z, h4CameraLight.w, rTone.x;')
        code.append('MUL rColor.xyz, rColor, rTone.x;')
        code.append('# rim: h4Fresnel x clamp(bias + scale x (1 - n.v)), added')
        code.append('SUB rTone.w, kTone.x, rTone.z;')
        code.append('MAD_SAT rTone.w, rTone.w, h4FresnelParameter.x, h4FresnelParameter.y;')
        code.append('MAD rColor.xyz, h4Fresnel, rTone.w, rColor;')
    if 'depthout' in row.terms:
        code.append('# the shadow map keeps window depth in its colour; alpha stays the map\'s')
        code.append('MOV rColor.xyz, fragment.position.z;')
    if 'saturation' in row.terms:
        p.decl.append('PARAM kLuma = { 0.299, 0.587, 0.114, 0 };')
        code.append('# saturation: from grey (the luma) to the colour by g_h4ChromeBlendFactor.x')
        code.append('DP3 rTex.x, rColor, kLuma;')
        code.append('LRP rColor.xyz, g_h4ChromeBlendFactor.x, rColor, rTex.x;')
    factor = 1.0
    if 'N' in variant:
        factor *= LAMP_NIGHT if row.stem in LIT_AT_NIGHT else NIGHT
    if 'R' in variant:
        factor *= RAIN
    if factor != 1.0:
        p.decl.append('PARAM kVariant = { %s, 0, 0, 0 };' % repr(factor))
        code.append('# the %s variant%s' % ({'N': 'night', 'R': 'rain', 'NR': 'night and rain'}[variant],
                                           ', lit' if 'N' in variant and row.stem in LIT_AT_NIGHT else ''))
        code.append('MUL rColor.xyz, rColor, kVariant.x;')
    if 'fog' in row.terms or 'scatter' in row.terms:
        code.append('# fog: lerp towards the colour in texcoord[7] by its w')
        code.append('LRP rColor.xyz, fragment.texcoord[7].w, fragment.texcoord[7], rColor;')
    code.append('MOV result.color, rColor;')
    out = ['!!ARBfp1.0', '# p%s%s: %s.' % (row.stem, '_' + variant if variant else '',
                                          ', '.join(sorted(row.terms)) or 'colour'),
           '# Compiled program text, profile arbfp1, entry main.']
    out += p.var + p.decl
    out.append('TEMP %s;' % ', '.join(temps))
    out += code + ['END']
    return '\n'.join(out) + '\n'

# ---- Tables: one per group; a row names stem, vertex declaration, terms, constants, samplers.

CAR_V = [('mtxWorldView', 3), ('mtxWorld', 3), ('m4Local2ShadowMap', 4), ('g_v4FogParameter', 1),
         ('g_f4MaterialColor', 1)]
CAR_P = ['nuvoSA_color', 'nuvoSA_fresnel', 'nuvoSA_shadowColor', 'nuvoSA_spec', 'g_f4TestParam']

def car_rows():
    rows = []
    stems = [('carbonDSF', 'vd_PNC'), ('carDC1F', 'vd_PNCT'), ('carDC1FA', 'vd_PNCT'),
             ('carDC1GF', 'vd_PNCT'), ('carDSGF', 'vd_PNCT'), ('carDSF', 'vd_PNC'),
             ('carDF', 'vd_PNC'), ('carDC1', 'vd_PNT'), ('carDSC1G', 'vd_PNT'), ('carSF', 'vd_PNC'),
             ('carDSC1GF', 'vd_PNCT'), ('carDSC1GFA', 'vd_PNCT'), ('carDSC1F', 'vd_PNCT'),
             ('carDSC1A', 'vd_PNCT'), ('constantC1', 'vd_PT'), ('constantC1A', 'vd_PT'),
             ('constant', 'vd_P'), ('glassSpecular', 'vd_PNC'), ('glass', 'vd_PNC'),
             ('lamp', 'vd_PCT'), ('lampG', 'vd_PCT'), ('lampCover', 'vd_PCT'),
             ('lampSpecular', 'vd_PNCT'), ('constant2', 'vd_P'), ('interior', 'vd_PNCT'),
             ('constantV', 'vd_PC'), ('constantC1V', 'vd_PCT'), ('carAddVT', 'vd_PCT'),
             ('carAddV', 'vd_PC'), ('carError', 'vd_P')]
    for stem, decl in stems:
        if stem == 'carError':
            rows.append(Row(stem, decl, ['error'], CAR_V, []))
            continue
        terms = ['vcolor']
        samplers = []
        if 'C1' in stem:
            samplers.append(('s2ColorMap', 0))
        if stem.startswith('car') and 'F' in stem:
            terms.append('fog')
        if stem.startswith('car') and not stem.startswith('carAdd'):
            terms.append('shadow')
            samplers.append(('s2Shadow', 2))
        # Lit car paint: the S of the name (or a Specular stem) adds a highlight, every paint
        # and glass with a normal the fresnel edge.
        if 'N' in decl_parts(decl):
            code = stem[6:] if stem.startswith('carbon') else stem[3:] if stem.startswith('car') else ''
            if 'S' in code or stem.endswith('Specular'):
                terms.append('specular')
            if stem.startswith('car') or stem.startswith('glass'):
                terms.append('fresnel')
        rows.append(Row(stem, decl, terms, CAR_V, CAR_P, samplers))
    return rows

COURSE_V = [('mtxWorldView', 3), ('mtxWorld', 3), ('mtxProj', 4), ('g_f2UVSetIndex', 1),
            ('g_f4SunColor', 1), ('g_f4Mie', 1), ('g_f3Rayleigh', 1), ('g_f4SunDir_World', 1),
            ('m4Local2ShadowMap0', 4), ('m4Local2ShadowMap1', 4), ('m4Local2LightMap0', 4),
            ('m4Local2LightMap1', 4), ('g_f4LocalAxis_ViewXY', 1), ('g_f4CameraPos_World', 1),
            ('m2Local2Env', 2), ('g_f4UVAnime', 1)]
# The background programs read only what their callback uploads.
COURSE_BG_V = [('mtxWorld', 3), ('g_f4SunColor', 1), ('g_f4Mie', 1), ('g_f3Rayleigh', 1),
               ('g_f4SunDir_World', 1), ('g_f4CameraPos_World', 1), ('g_f4UVAnime', 1),
               ('mtxWorldView', 3)]
COURSE_P = ['nuvoSA_shadowColor', 'nuvoSA_fresnel']
COURSE_STEMS = [('road', 'vd_PCT2'), ('roadSide', 'vd_PCT2'), ('roadBush', 'vd_PNCT'),
                ('bgBush', 'vd_PNCT'), ('bgCliff', 'vd_PCT2'), ('bgGgV', 'vd_PCT'),
                ('bgGgVMul', 'vd_PCT'), ('bgSmog', 'vd_PCT'), ('spPunch', 'vd_PCT'), ('spN', 'vd_PCT'),
                ('sp', 'vd_PT'), ('spNO', 'vd_PCT'), ('spO', 'vd_PT'), ('spDust', 'vd_PC'),
                ('spCarSpec', 'vd_PCT'), ('bgEnv', 'vd_PNCT'), ('bgMulti', 'vd_PCT2'),
                ('bgMultiGs', 'vd_PCT2'), ('bgLuxuriant', 'vd_PNCT'), ('bgLuxuriantMulti', 'vd_PNCT2'),
                ('bgLuxuriantCliff', 'vd_PNCT2'), ('courseError', 'vd_P'), ('bgV', 'vd_PCT'),
                ('bgGsV', 'vd_PCT'), ('bgGsVMul', 'vd_PCT'), ('bgShadeV', 'vd_PCT'), ('bgTree', 'vd_PCT'),
                ('bgTreeTrans', 'vd_PCT'), ('bgVAnim', 'vd_PCT'), ('bgGsVAnim', 'vd_PCT'),
                ('bgShadeVAnim', 'vd_PCT'), ('bgGgVAnim', 'vd_PCT'), ('bgLuxuriantAnim', 'vd_PNCT'),
                ('bgTreeTransAnim', 'vd_PCT'), ('bgSky', 'vd_PT'), ('bgSkyLuxuriantAnim', 'vd_PNCT'),
                ('bgGallery', 'vd_PNCT'), ('bgGalleryTrans', 'vd_PNCT'), ('bg', 'vd_PT'),
                ('bgVMul', 'vd_PCT')]

# Multi-textured backgrounds take the two light maps.
LIGHT_MAPPED = ('bgMulti', 'bgMultiGs', 'bgLuxuriantMulti')

def course_rows():
    rows = []
    for stem, decl in COURSE_STEMS:
        if stem == 'courseError':
            rows.append(Row(stem, decl, ['error'], COURSE_V, []))
            continue
        background = stem in ('bgV', 'bgGsV', 'bgShadeV')
        terms = ['vcolor']
        samplers = []
        if textured(decl):
            samplers.append(('s2ColorMap', 0))
        if 'T2' in decl_parts(decl):
            samplers.append(('s2ColorMap2', 1))
        if not stem.startswith('bgSky') and not stem.startswith('sp') and not background:
            terms += ['shadow', 'depth']
            samplers.append(('s2Shadow0', 3))
        if stem in LIGHT_MAPPED:
            terms.append('lightmap')
            samplers += [('s2Light0', 5), ('s2Light1', 6)]
        if stem.startswith('bg') and not stem.startswith('bgSky'):
            terms.append('scatter')
        if stem == 'spDust':
            terms.append('point')
        rows.append(Row(stem, decl, terms, COURSE_BG_V if background else COURSE_V, COURSE_P,
                        samplers))
    return rows

EFFECT_V = [('m2Local2Env', 2), ('g_f4MaterialColor', 1), ('g_f4AlphaScaledMaterialColor', 1),
            ('g_f4SunVectorView', 1), ('g_f4ShadowColor', 1)]
EFFECT_STEMS = [('addOL', 'vd_PCT'), ('addOLGg', 'vd_PCT'), ('shimmer', 'vd_PCT'),
                ('monochrome', 'vd_PT'), ('saturation', 'vd_PT'), ('anisotropy', 'vd_PNCT'),
                ('anisotropyTrans', 'vd_PNCT'), ('YUVComposer', 'vd_PT2'), ('add', 'vd_PCT'),
                ('addGg', 'vd_PCT'), ('addGgA', 'vd_PCT'), ('addV', 'vd_PC'), ('ef', 'vd_PCT'),
                ('efA', 'vd_PCT'), ('efGg', 'vd_PCT'), ('negaposiA', 'vd_PCT'),
                ('brilliancyA', 'vd_PCT'), ('roadRefC1V', 'vd_PCT'), ('roadRefSky', 'vd_PCT'),
                ('roadRefV', 'vd_PC'), ('cstmPT_A', 'vd_PT'), ('cstmP_A', 'vd_P'),
                ('smokeM', 'vd_PNT'), ('smokeV', 'vd_PCT'), ('scar', 'vd_PCT'),
                ('effectError', 'vd_P'), ('smoke', 'vd_PT')]

def effect_rows():
    rows = []
    for stem, decl in EFFECT_STEMS:
        terms = ['matcolor', 'vcolor']
        samplers = []
        if stem == 'effectError':
            # The borer draws only into the stencil and depth; its colour is never seen.
            rows.append(Row(stem, decl, ['error'], EFFECT_V, []))
            continue
        if stem == 'YUVComposer':
            # The movie's planes: Y on unit 0 (first coordinate set), U and V on units 1 and 2
            # (second set), as the primitive pre-draw binds the state's texture table.
            rows.append(Row(stem, decl, ['matcolor', 'yuv'], EFFECT_V, [],
                            [('s2ColorMap', 0), ('s2UMap', 1), ('s2VMap', 2)]))
            continue
        if textured(decl):
            samplers.append(('s2ColorMap', 0))
        if stem == 'monochrome':
            samplers.append(('s2ScreenMap', 1))
        pconsts = ['g_h4ChromeBlendFactor'] if stem == 'saturation' else []
        if stem in ('saturation', 'shimmer'):
            terms.append(stem)
        rows.append(Row(stem, decl, terms, EFFECT_V, pconsts, samplers))
    return rows

def shadow_rows():
    return [Row('shadowMap', 'vd_P', ['depthout'], [], []),
            Row('shadowMapOT', 'vd_PT', ['depthout'], [], [], [('s2ColorMap', 0)]),
            Row('shadowMapOT2', 'vd_PT2', ['depthout'], [], [], [('s2ColorMap', 0)]),
            Row('shadowMapW2', 'vd_PW2', ['skin', 'depthout'], [('aVertexBlend', 3 * PALETTE)], [])]

TOON_V = [('mtxWorldView', 3), ('mtxWorld', 3), ('m4Local2ShadowMap', 4),
          ('aVertexBlend', 3 * PALETTE)]
TOON_P = ['h4Fresnel', 'h4FresnelParameter', 'h4CameraLight', 'h4AmbientLight']

def toon_rows():
    lit = ['toon', 'shadow', 'depth']
    rows = [Row('sorvelS', 'vd_PNT', lit, TOON_V, TOON_P, [('s2BaseMap', 0), ('s2Shadow', 2)]),
            Row('sorvelW2', 'vd_PNTW2', lit + ['skin'], TOON_V, TOON_P,
                [('s2BaseMap', 0), ('s2Shadow', 2)]),
            Row('sorvelSW2', 'vd_PNTW2', lit + ['skin'], TOON_V, TOON_P,
                [('s2BaseMap', 0), ('s2HighLightMap', 1), ('s2Shadow', 2)]),
            Row('sorvelError', 'vd_PNTW2', ['error'], TOON_V, [])]
    return rows

EDGE_V = [('f4CameraPos', 1), ('f3LocalCameraPos', 1), ('f4ObjectCenter', 1),
          ('aVertexBlend', 3 * PALETTE)]

def edge_rows():
    return [Row('edge', 'vd_PBCT2W4', ['outline'], EDGE_V, ['g_h4AlphaScale'],
                [('s2StrokeMap', 0)]),
            Row('edgeW2', 'vd_PBCT2W4', ['outline', 'skin'], EDGE_V, ['g_h4AlphaScale'],
                [('s2StrokeMap', 0)])]

# The outline of a skinned body moves its four points as the body's two-influence skinning moves
# those vertices. A quad vertex carries, for P, Q, R and S in its x, y, z and w, the first weight
# (colour word), the first matrix index (first weight word) and the second matrix index (second
# weight word); the second weight is 1 - the first, as for every skin whose weights sum to one.
EDGE_POINTS = [('rEndP', 'x'), ('rEndQ', 'y'), ('rOppR', 'z'), ('rOppS', 'w')]

def edge_skinning():
    code = ['# skinning: each point by its own two matrices',
            'MAD rIndexA, iWeight0, kBlend.x, kBlend.y;',
            'MIN rIndexA, rIndexA, kBlend.z;',
            'MAD rIndexB, iWeight1, kBlend.x, kBlend.y;',
            'MIN rIndexB, rIndexB, kBlend.z;']
    for point, c in EDGE_POINTS:
        for index, skin in (('rIndexA', 'rSkinA'), ('rIndexB', 'rSkinB')):
            code.append('ARL aBlend.x, %s.%s;' % (index, c))
            for r, axis in enumerate('xyz'):
                code.append('DP4 %s.%s, aVertexBlend[aBlend.x%s], %s;'
                            % (skin, axis, '' if r == 0 else ' + %d' % r, point))
        code += ['SUB rSkinA.xyz, rSkinA, rSkinB;',
                 'MAD %s.xyz, rSkinA, iColor.%s, rSkinB;' % (point, c)]
    return code

def edge_vertex_program(row):
    # An outline quad vertex carries its edge's ends P (position) and Q (normal), the opposite
    # vertices R (tangent xyz) and S (texcoord0 xy, tangent w), its corner (texcoord1 x: 0 and 3
    # at P, 1 and 2 at Q; 2 and 3 outside) and the border flag (texcoord1 y). The edge is drawn
    # where one of its triangles faces the camera and the other does not, or always on a border;
    # else its four corners fall on P and the quad has no area. Drawn, the corners 2 and 3 move
    # f4CameraPos.w (normalised device units) across the edge on screen, away from the object's
    # centre.
    skin = 'skin' in row.terms
    p = Prog()
    names = ('Position', 'Normal', 'Color', 'TexCoord0', 'TexCoord1', 'Tangent')
    for name in names + (('Weight0', 'Weight1') if skin else ()):
        p.inp(name)
    p.const('float4x4', 'mtxWorldViewProj', 4, matrix=True)
    for name, count in row.vconsts:
        if count == 1:
            p.const('float4', name)
        else:
            p.const('float4', name, count)
    p.decl.append('PARAM kEdge = { 0.5, 1.5, 2.5, 0 };')
    p.decl.append('PARAM kSign = { 2, -1, 1, 0 };')
    code = [
        '# the points P, Q, R and S',
        'MOV rEndP, iPosition;',
        'MOV rEndP.w, kSign.z;',
        'MOV rEndQ, iNormal;',
        'MOV rEndQ.w, kSign.z;',
        'MOV rOppR, iTangent;',
        'MOV rOppR.w, kSign.z;',
        'MOV rOppS.xy, iTexCoord0;',
        'MOV rOppS.z, iTangent.w;',
        'MOV rOppS.w, kSign.z;',
    ]
    if skin:
        p.decl.append('PARAM kBlend = { 765, 0.5, %.1f, 1 };' % (3 * (PALETTE - 1) + 0.5))
        code += edge_skinning()
    code += [
        '# the two face normals (both outward for a consistently wound mesh) against the camera',
        'SUB rE, rEndQ, rEndP;',
        'SUB rR, rOppR, rEndP;',
        'SUB rS.xyz, rOppS, rEndP;',
        'XPD rN1, rE, rR;',
        'XPD rN2, rS, rE;',
        'SUB rV, f3LocalCameraPos, rEndP;',
        'DP3 rF.x, rN1, rV;',
        'DP3 rF.y, rN2, rV;',
        'MUL rF.z, rF.x, rF.y;',
        'SLT rF.w, rF.z, kEdge.w;',
        '# drawn: a silhouette or a border',
        'MAX rF.w, rF.w, iTexCoord1.y;',
        '# which end, and whether outside: corner 1 or 2 at Q, 2 or 3 outside',
        'SGE rK.x, iTexCoord1.x, kEdge.x;',
        'SLT rK.y, iTexCoord1.x, kEdge.z;',
        'MUL rK.x, rK.x, rK.y;',
        'SGE rK.z, iTexCoord1.x, kEdge.y;',
        'MUL rK.xz, rK, rF.w;',
        '# clip positions of both ends',
    ]
    for k, c in enumerate('xyzw'):
        code.append('DP4 rP.%s, mtxWorldViewProj[%d], rEndP;' % (c, k))
    for k, c in enumerate('xyzw'):
        code.append('DP4 rQ.%s, mtxWorldViewProj[%d], rEndQ;' % (c, k))
    code += [
        '# the edge on screen and its normal there, turned away from the object centre',
        'RCP rE.x, rP.w;',
        'RCP rE.y, rQ.w;',
        'MUL rR.xy, rP, rE.x;',
        'MAD rS.xy, rQ, rE.y, -rR;',
        'MOV rS.z, kEdge.w;',
        'DP3 rS.w, rS, rS;',
        'RSQ rS.w, rS.w;',
        'MUL rS.xy, rS, rS.w;',
        'MOV rN1.x, -rS.y;',
        'MOV rN1.y, rS.x;',
        'MOV rN1.z, kEdge.w;',
        'SUB rN2.xy, rR, f4ObjectCenter;',
        'MOV rN2.z, kEdge.w;',
        'DP3 rN2.w, rN1, rN2;',
        'SGE rN2.w, rN2.w, kEdge.w;',
        'MAD rN2.w, rN2.w, kSign.x, kSign.y;',
        'MUL rN1.xy, rN1, rN2.w;',
        '# the corner: P or Q, pushed out by the width in device units (x w for clip space)',
        'SUB rQ, rQ, rP;',
        'MAD rP, rQ, rK.x, rP;',
        'MUL rN1.xy, rN1, f4CameraPos.w;',
        'MUL rN1.xy, rN1, rK.z;',
        'MAD rP.xy, rN1, rP.w, rP;',
        'MOV result.position, rP;',
        'MOV result.texcoord[0].x, rK.z;',
        'MOV result.texcoord[0].y, kEdge.x;',
        'MOV result.color, kSign.z;',
    ]
    out = ['!!ARBvp1.0', '# v%s: outline quads extruded on the silhouette%s.'
           % (row.stem, ' of a skinned body' if skin else ''),
           '# Compiled program text, profile vp40, entry main.']
    out += p.var + p.decl
    out.append('TEMP rE, rR, rS, rN1, rN2, rV, rF, rK, rP, rQ, rEndP, rEndQ, rOppR, rOppS;')
    if skin:
        out.append('TEMP rIndexA, rIndexB, rSkinA, rSkinB;')
        out.append('ADDRESS aBlend;')
    out += code + ['END']
    return '\n'.join(out) + '\n'

def edge_pixel_program(row):
    p = Prog()
    for name in row.pconsts:
        p.const('float4', name)
    for name, unit in row.samplers:
        p.sampler(name, unit)
    out = ['!!ARBfp1.0', '# p%s: the stroke map, its alpha scaled by g_h4AlphaScale.x.' % row.stem,
           '# Compiled program text, profile arbfp1, entry main.']
    out += p.var + p.decl
    out += ['TEMP rColor;', 'TEX rColor, fragment.texcoord[0], texture[0], 2D;',
            'MUL rColor.w, rColor.w, g_h4AlphaScale.x;', 'MOV result.color, rColor;', 'END']
    return '\n'.join(out) + '\n'

# Programs named by createShader: the occlusion proxy draws positions only.
NAMED = [('vOcclusionProxy', Row('OcclusionProxy', 'vd_P', [], [], []), True),
         ('pOcclusionProxy', Row('OcclusionProxy', 'vd_P', [], [], []), False)]

# The course's occlusion culler: positions by g_mtxWorldViewProj, which the course code uploads
# through the constant table's setMatrix44 (register k holds column k), and a flat white pixel;
# only depth and the query's sample count matter.
def occlusion_culler_vertex():
    p = Prog()
    p.inp('Position')
    p.const('float4x4', 'g_mtxWorldViewProj', 4, matrix=True)
    out = ['!!ARBvp1.0', '# occlusionCuller_v: the position by g_mtxWorldViewProj (columns).',
           '# Compiled program text, profile arbvp1, entry main.']
    out += p.var + p.decl
    out += ['TEMP rPos;',
            'MUL rPos, g_mtxWorldViewProj[0], iPosition.x;',
            'MAD rPos, g_mtxWorldViewProj[1], iPosition.y, rPos;',
            'MAD rPos, g_mtxWorldViewProj[2], iPosition.z, rPos;',
            'ADD result.position, g_mtxWorldViewProj[3], rPos;',
            'END']
    return '\n'.join(out) + '\n'

def occlusion_culler_pixel():
    out = ['!!ARBfp1.0', '# occlusionCuller_p: white; colour writes are off while it draws.',
           '# Compiled program text, profile arbfp1, entry main.',
           'PARAM kWhite = { 1, 1, 1, 1 };', 'MOV result.color, kWhite;', 'END']
    return '\n'.join(out) + '\n'

# ---- Post effects: full-screen quads. The vertex programs pass the position through (the quad
# is given in clip space) and the texture coordinates; the "offset" ones add four diagonal taps,
# uv +- (offset.x, offset.y), in texcoord[1] to [4]. Pixel arithmetic, ours:
# - glareSampler (bright pass): 2 x max(c - 0.8, 0) per channel, alpha 1: only highlights
#   glare, so a day sky and the sunlit road under it are not washed out.
# - glareGenerator: the mean of the four taps.
# - glareFinalizer: g = the mean of the four taps; g x (1 + (1 + s) x gamma map at the quad's
#   coordinates), s = g_h4SunVisibility.x (-1, with the black dummy light, leaves g alone).
# - combiners, in this order: wet (source read at uv + (glare.rg - 0.5) x g_h4WetUVScale.x),
#   2.5D blur (the mean of the source at uv and uv +- (1/512, 0)), glare added, specular added,
#   shade (x (1 - |uv - 0.5|^2)), gamma (c x (2 - c)), sepia (luma x (1.07, 0.74, 0.43));
#   alpha the source's. Black in gives black out for every set.
# - dof: alpha = clamp(curve.x x depth + curve.y), the blurred image with that alpha.
# - blur: the mean of the four taps. morphImage: the frame read where the morph table's red and
#   green point. specularCombiner: the mean of the large and the small map.
# - stretchFrameBuffer: colour from unit 0, depth from unit 1's red. depthConverage: unit 0 and
#   unit 1 mixed by unit 2's red. fill: g_h4FillColor. sun: white.
COMBINER_BITS = ['CV_ENABLE_APPLY_WET_EFFECT', 'CV_ENABLE_COMBINE_GLARE',
                 'CV_ENABLE_COMBINE_SPECULAR', 'CV_ENABLE_COMBINE_SHADE',
                 'CV_ENABLE_CONTROL_GAMMA', 'CV_ENABLE_APPLY_SEPIA_EFFECT',
                 'CV_ENABLE_2DOT5D_BLUR']
COMBINERS = [('combiner', 0), ('combinerGC', 10), ('combinerWG', 3), ('combinerRM', 20),
             ('combinerM', 16), ('combinerGCS', 42), ('combinerWGS', 35), ('combinerRMS', 52),
             ('combinerMS', 48)]

def post_vertex(name, textured=True, offset=None):
    p = Prog()
    p.inp('Position')
    if textured:
        p.inp('TexCoord0')
    if offset:
        p.const('float4', offset)
    code = ['MOV result.position, iPosition;']
    if textured:
        code.append('MOV result.texcoord[0], iTexCoord0;')
    if offset:
        p.decl.append('PARAM kFlip = { 1, -1, 0, 0 };')
        code += ['ADD result.texcoord[1], iTexCoord0, %s.xyzz;' % offset,
                 'SUB result.texcoord[2], iTexCoord0, %s.xyzz;' % offset,
                 'MAD result.texcoord[3], %s.xyzz, kFlip.xyzz, iTexCoord0;' % offset,
                 'MAD result.texcoord[4], %s.xyzz, -kFlip.xyzz, iTexCoord0;' % offset]
    out = ['!!ARBvp1.0', '# %s: a full-screen quad%s.' % (name, ', four taps' if offset else ''),
           '# Compiled program text, profile arbvp1, entry main.']
    return '\n'.join(out + p.var + p.decl + code + ['END']) + '\n'

def post_pixel(name, consts, samplers, code, temps=('rColor', 'rTex')):
    p = Prog()
    for c in consts:
        p.const('float4', c)
    for n, unit in samplers:
        p.sampler(n, unit)
    decl = [line for line in code if line.startswith('PARAM')]
    body = [line for line in code if not line.startswith('PARAM')]
    out = ['!!ARBfp1.0', '# %s.' % name, '# Compiled program text, profile arbfp1, entry main.']
    return '\n'.join(out + p.var + p.decl + decl + ['TEMP %s;' % ', '.join(temps)] + body +
                     ['END']) + '\n'

def four_taps(unit):
    return ['TEX rColor, fragment.texcoord[1], texture[%d], 2D;' % unit,
            'TEX rTex, fragment.texcoord[2], texture[%d], 2D;' % unit,
            'ADD rColor, rColor, rTex;',
            'TEX rTex, fragment.texcoord[3], texture[%d], 2D;' % unit,
            'ADD rColor, rColor, rTex;',
            'TEX rTex, fragment.texcoord[4], texture[%d], 2D;' % unit,
            'ADD rColor, rColor, rTex;',
            'PARAM kQuarter = { 0.25, 0.25, 0.25, 0.25 };',
            'MUL rColor, rColor, kQuarter;']

def combiner_pixel(name, flags):
    on = lambda bit: flags & (1 << bit)
    code = ['PARAM kHalf = { 0.5, 0.5, 0, 0 };', 'PARAM kOne = { 1, 1, 1, 1 };',
            'PARAM kTwo = { 2, 2, 2, 2 };', 'PARAM kLuma = { 0.299, 0.587, 0.114, 0 };',
            'PARAM kSepia = { 1.07, 0.74, 0.43, 0 };', 'PARAM kBlur = { 0.001953125, 0, 0, 0 };',
            'PARAM kThird = { 0.33333334, 0.33333334, 0.33333334, 0.33333334 };',
            'MOV rUV, fragment.texcoord[0];',
            'TEX rGlare, fragment.texcoord[0], texture[1], 2D;']
    if on(0):
        code += ['# wet: the source read where the glare bends it',
                 'SUB rTex.xy, rGlare, kHalf;',
                 'MAD rUV.xy, rTex, g_h4WetUVScale.x, rUV;']
    code.append('TEX rColor, rUV, texture[0], 2D;')
    if on(6):
        code += ['# 2.5D blur: the source beside the point as well',
                 'ADD rTex, rUV, kBlur;', 'TEX rTex, rTex, texture[0], 2D;',
                 'ADD rColor, rColor, rTex;', 'SUB rTex, rUV, kBlur;',
                 'TEX rTex, rTex, texture[0], 2D;', 'ADD rColor, rColor, rTex;',
                 'MUL rColor, rColor, kThird;']
    if on(1):
        code += ['# glare added', 'ADD_SAT rColor.xyz, rColor, rGlare;']
    if on(2):
        code += ['# specular added', 'TEX rTex, fragment.texcoord[0], texture[2], 2D;',
                 'ADD_SAT rColor.xyz, rColor, rTex;']
    if on(3):
        code += ['# shade: darker towards the corners', 'SUB rTex.xy, fragment.texcoord[0], kHalf;',
                 'MOV rTex.z, kHalf.z;', 'DP3 rTex.x, rTex, rTex;', 'SUB rTex.x, kOne.x, rTex.x;',
                 'MUL rColor.xyz, rColor, rTex.x;']
    if on(4):
        code += ['# gamma: c x (2 - c)', 'SUB rTex, kTwo, rColor;', 'MUL rColor.xyz, rColor, rTex;']
    if on(5):
        code += ['# sepia: the luma, tinted', 'DP3 rTex.x, rColor, kLuma;',
                 'MUL_SAT rColor.xyz, kSepia, rTex.x;']
    code.append('MOV result.color, rColor;')
    terms = [b for i, b in enumerate(COMBINER_BITS) if on(i)] or ['the source alone']
    return post_pixel('p%s: %s' % (name, ', '.join(terms)), ['g_h4WetUVScale'],
                      [('s2Source', 0), ('s2Glare', 1), ('s2Specular', 2)], code,
                      ('rColor', 'rTex', 'rGlare', 'rUV'))

def post_effect_programs():
    out = []
    for name, flags in COMBINERS:
        out.append(('v' + name, post_vertex('v' + name)))
        out.append(('p' + name, combiner_pixel(name, flags)))
    out.append(('vSpecularCombiner', post_vertex('vSpecularCombiner')))
    out.append(('pSpecularCombiner', post_pixel(
        'pSpecularCombiner: the mean of the large and the small map', [],
        [('s2Large', 0), ('s2Small', 1)],
        ['PARAM kHalf = { 0.5, 0.5, 0.5, 0.5 };',
         'TEX rColor, fragment.texcoord[0], texture[0], 2D;',
         'TEX rTex, fragment.texcoord[0], texture[1], 2D;', 'ADD rColor, rColor, rTex;',
         'MUL result.color, rColor, kHalf;'])))
    out.append(('morphImage_vs', post_vertex('morphImage_vs')))
    out.append(('morphImage_ps', post_pixel(
        'morphImage_ps: the frame read where the morph table points', [],
        [('sFrameBuffer', 0), ('sMorphTable', 1)],
        ['TEX rTex, fragment.texcoord[0], texture[1], 2D;',
         'TEX result.color, rTex, texture[0], 2D;'])))
    out.append(('vGlareSampler', post_vertex('vGlareSampler')))
    out.append(('pGlareSampler', post_pixel(
        'pGlareSampler: the bright pass, 2 x max(c - 0.8, 0)', [], [('s2Source', 0)],
        ['PARAM kBright = { 0.8, 2, 0, 1 };',
         'TEX rColor, fragment.texcoord[0], texture[0], 2D;',
         'SUB rColor, rColor, kBright.x;', 'MAX rColor, rColor, kBright.z;',
         'MUL_SAT result.color.xyz, rColor, kBright.y;', 'MOV result.color.w, kBright.w;'])))
    out.append(('vGlareGenerator', post_vertex('vGlareGenerator', offset='f2UV_Offset')))
    out.append(('pGlareGenerator', post_pixel(
        'pGlareGenerator: the mean of four diagonal taps', [], [('s2Source', 0)],
        four_taps(0) + ['MOV result.color, rColor;'])))
    out.append(('vGlareFinalizer', post_vertex('vGlareFinalizer', offset='f2UV_Offset')))
    out.append(('pGlareFinalizer', post_pixel(
        'pGlareFinalizer: the taps tinted by the gamma map, weighted by 1 + sun visibility',
        ['g_h4SunVisibility'], [('s2Source', 0), ('s2Gamma', 1)],
        four_taps(0) + ['PARAM kOne = { 1, 1, 1, 1 };',
                        'ADD rTex.w, kOne.x, g_h4SunVisibility.x;',
                        'TEX rTex.xyz, fragment.texcoord[0], texture[1], 2D;',
                        'MAD rTex.xyz, rTex, rTex.w, kOne;',
                        'MUL_SAT result.color.xyz, rColor, rTex;',
                        'MOV result.color.w, kOne.w;'])))
    out.append(('vSun', post_vertex('vSun', textured=False)))
    out.append(('pSun', post_pixel('pSun: white', [], [],
                                   ['PARAM kWhite = { 1, 1, 1, 1 };', 'MOV result.color, kWhite;'])))
    out.append(('vDOF', post_vertex('vDOF')))
    out.append(('pDOF', post_pixel(
        'pDOF: the blurred image over the frame by clamp(curve.x x depth + curve.y)',
        ['g_h4GradationCurve'], [('s2Blured', 0), ('s2Depth', 1)],
        ['TEX rColor, fragment.texcoord[0], texture[0], 2D;',
         'TEX rTex, fragment.texcoord[0], texture[1], 2D;',
         'MAD_SAT rColor.w, rTex.x, g_h4GradationCurve.x, g_h4GradationCurve.y;',
         'MOV result.color, rColor;'])))
    out.append(('vBlur', post_vertex('vBlur', offset='g_f4UVOffset')))
    out.append(('pBlur', post_pixel('pBlur: the mean of four diagonal taps', [], [],
                                    four_taps(0) + ['MOV result.color, rColor;'])))
    out.append(('vFill', post_vertex('vFill', textured=False)))
    out.append(('pFill', post_pixel('pFill: one colour', ['g_h4FillColor'], [],
                                    ['MOV result.color, g_h4FillColor;'])))
    out.append(('vStretchFrameBuffer', post_vertex('vStretchFrameBuffer')))
    out.append(('pStretchFrameBuffer', post_pixel(
        'pStretchFrameBuffer: colour from unit 0, depth from unit 1', [], [],
        ['TEX result.color, fragment.texcoord[0], texture[0], 2D;',
         'TEX rTex, fragment.texcoord[0], texture[1], 2D;', 'MOV result.depth.z, rTex.x;'])))
    out.append(('vDepthConverage', post_vertex('vDepthConverage')))
    out.append(('pDepthConverage', post_pixel(
        'pDepthConverage: units 0 and 1 mixed by the red of unit 2', [], [],
        ['TEX rColor, fragment.texcoord[0], texture[0], 2D;',
         'TEX rTex, fragment.texcoord[0], texture[1], 2D;',
         'TEX rTex.w, fragment.texcoord[0], texture[2], 2D;',
         'LRP result.color, rTex.w, rTex, rColor;'])))
    return out

def programs():
    out = []
    for rows, variants in ((car_rows(), ['']), (course_rows(), ['', 'N', 'R', 'NR']),
                           (effect_rows(), ['']), (shadow_rows(), ['']), (toon_rows(), ['']),
                           (edge_rows(), [''])):
        for row in rows:
            for variant in variants:
                stem = row.stem + ('_' + variant if variant else '')
                if 'outline' in row.terms:
                    out.append(('v' + stem, edge_vertex_program(row)))
                    out.append(('p' + stem, edge_pixel_program(row)))
                    continue
                out.append(('v' + stem, vertex_program(row)))
                out.append(('p' + stem, pixel_program(row, variant)))
    for name, row, vertex in NAMED:
        out.append((name, vertex_program(row) if vertex else pixel_program(row)))
    out.append(('occlusionCuller_v', occlusion_culler_vertex()))
    out.append(('occlusionCuller_p', occlusion_culler_pixel()))
    return out + post_effect_programs()

# The shader manager's caches of programs the game compiles from its own sources in the same
# folder: "<stem>.asm_gl" beside "<stem>.cg", the exact program text (no extra byte).
def alpha_mask_pixel():
    # The layer's texel (unit 0) x the vertex colour; the alpha also x the mask's alpha
    # (unit 1, the mask's coordinate set).
    out = ['!!ARBfp1.0', '# alpha_mask_ps_C_T2: the texel x the vertex colour, its alpha x the mask\'s.',
           '# Compiled program text, profile arbfp1, entry main.',
           '#var sampler2D sTexture0 :  : texunit 0 : 0 : 1',
           '#var sampler2D sMask :  : texunit 1 : 1 : 1',
           'TEMP rColor, rMask;',
           'TEX rColor, fragment.texcoord[0], texture[0], 2D;',
           'TEX rMask, fragment.texcoord[1], texture[1], 2D;',
           'MUL rColor, rColor, fragment.color;',
           'MUL result.color.w, rColor.w, rMask.w;',
           'MOV result.color.xyz, rColor;',
           'END']
    return '\n'.join(out) + '\n'

MANAGER_CACHES = [('alpha_mask_ps_C_T2', alpha_mask_pixel)]

def write_if_changed(path, data):
    # Unchanged files keep their times, so the caches stay older than nothing.
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)

def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: make_game_programs.py FOLDER\n')
        return 2
    folder = os.path.join(argv[1], 'data', 'Shader')
    os.makedirs(folder, exist_ok=True)
    for name, text in programs():
        write_if_changed(os.path.join(folder, name + '.asm_kvx'), text.encode('ascii') + b'\0')
    for stem, program in MANAGER_CACHES:
        write_if_changed(os.path.join(folder, stem + '.asm_gl'), program().encode('ascii'))
    return 0

if __name__ == '__main__':
    sys.exit(main(sys.argv))
