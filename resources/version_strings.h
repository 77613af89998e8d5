/* Version-resource values, shared by matfit.rc and the version block compiled into the
   program for systems without version resources. UTF-8; matfit.rc reads it with code
   page 65001. Include guards rather than #pragma once, for the resource compiler. */
#ifndef MATFIT_VERSION_STRINGS_H
#define MATFIT_VERSION_STRINGS_H

#define MATFIT_LANGUAGE 0x0804  /* Chinese (simplified) */
#define MATFIT_CODE_PAGE 0x03A8 /* 936 */
#define MATFIT_STRING_TABLE "080403A8"

#define MATFIT_FILE_DESCRIPTION "材料数据模型拟合工具"
#define MATFIT_COMMENTS "材料数据模型拟合工具"
#define MATFIT_PRODUCT_NAME "材料设计软件"
#define MATFIT_COMPANY_NAME "matfit 开发组"
#define MATFIT_LEGAL_COPYRIGHT "Copyright (C) matfit 开发组"
#define MATFIT_LEGAL_TRADEMARKS "matfit"
#define MATFIT_INTERNAL_NAME "matfit"
#define MATFIT_ORIGINAL_FILENAME "matfit.exe"

#endif
