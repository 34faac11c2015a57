Attribute VB_Name = "CalcDesktop"
' What LibreOffice offers beyond Excel's objects, for SheetWriting. Its
' emulation of Excel's Range sets a cell at a time, while a sheet of its
' own takes a whole block of values at once.
'
' This module does without Option Explicit on purpose: StarDesktop,
' ThisComponent and GlobalScope are globals of LibreOffice Basic, and to
' Excel undeclared names, i.e. empty Variants. So the module compiles in
' both, and in Excel its functions answer Nothing, False or "".

' The first sheet of the open workbook wb, as LibreOffice's own object;
' Nothing in Excel, or where it cannot be found.
Public Function CalcSheetOf(ByVal wb As Object) As Object
    Dim docs As Object
    Dim doc As Object
    Set CalcSheetOf = Nothing
    On Error GoTo NotFound
    If Not IsObject(StarDesktop) Then Exit Function
    Set docs = StarDesktop.getComponents().createEnumeration()
    Do While docs.hasMoreElements()
        Set doc = docs.nextElement()
        If doc.supportsService("com.sun.star.sheet.SpreadsheetDocument") Then
            If doc.getTitle() = wb.Name Then
                Set CalcSheetOf = doc.getSheets().getByIndex(0)
                Exit Function
            End If
        End If
    Loop
NotFound:
End Function

' Whether the sheet of the open workbook of that name is found, i.e. whether
' SheetWriting's rows go there; the tests ask, since the cells would be the
' same either way.
Public Function FindsCalcSheet(ByVal bookName As String) As Boolean
    FindsCalcSheet = Not (CalcSheetOf(Workbooks(bookName)) Is Nothing)
End Function

' The language LibreOffice's user interface speaks, as a tag such as "ja"
' or "en-US": the one its options choose, else the system's; "" in Excel,
' where GlobalScope is an undeclared, empty name and the call fails.
Public Function CalcUiLanguage() As String
    Dim provider As Object
    Dim tag As String
    CalcUiLanguage = ""
    On Error GoTo NotFound
    Set provider = GlobalScope.GetProcessServiceManager().createInstance( _
        "com.sun.star.configuration.ConfigurationProvider")
    tag = SettingOf(provider, "/org.openoffice.Setup/L10N", "ooLocale")
    If Len(tag) = 0 Then tag = SettingOf(provider, "/org.openoffice.System/L10N", "UILocale")
    CalcUiLanguage = tag
NotFound:
End Function

' One setting of LibreOffice's configuration; a single text argument names
' the node, so no UNO structure is needed.
Private Function SettingOf(ByVal provider As Object, ByVal nodePath As String, _
                           ByVal name As String) As String
    Dim node As Object
    Set node = provider.createInstanceWithArguments( _
        "com.sun.star.configuration.ConfigurationAccess", Array(nodePath))
    SettingOf = node.getByName(name)
End Function

' Closes this workbook without saving, as Close False does, and answers
' True; False in Excel, or where LibreOffice would not close it so.
' LibreOffice draws a picture of a document that closes unchanged, for its
' list of recent documents: for the notice, 0.1 to 0.2 s of the user's
' wait. Close False marks the workbook unchanged before it closes it;
' closed as changed, the workbook gets no new picture (the list keeps the
' one drawn as it opened), and closing the document itself asks nothing.
' For Auto_Open only: a macro called through LibreOffice's UNO bridge that
' closes its own workbook so leaves LibreOffice locked.
Public Function ClosedInCalc() As Boolean
    ClosedInCalc = False
    On Error GoTo NotClosed
    If Not IsObject(ThisComponent) Then Exit Function
    ThisComponent.setModified(True)
    ThisComponent.close(True)
    ClosedInCalc = True
NotClosed:
End Function
