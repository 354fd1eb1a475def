// A mailbox reading class whose every String method returns null, and whose
// count is what the server name says.
public class KVReadMail {
    // The second object made is an observer without a Java object: its
    // GetErrorMsg returns the bridge's messages as they stand.
    private static int made;
    public KVReadMail() {
        if (made++ == 1)
            throw new IllegalStateException("observer");
    }
    public String ReadMail(String a, String b, String c, String d, String e, String f,
                           boolean g, boolean h, boolean i, boolean j) { return null; }
    public int GetMailCount(String a, String b, String c, String d, boolean e) {
        return Integer.parseInt(b);
    }
    public String GetErrorMsg() { return null; }
    public String GetEmailFromAddress() { return null; }
    public String GetEmailFromLabel() { return null; }
    public String GetEmailReplyTo() { return null; }
    public String GetEmailSentDate() { return null; }
    public String GetEmailSubject() { return null; }
    public String GetEmailBody() { return null; }
    public String GetEmailAttachmentNames() { return null; }
    public String GetDebugMsg() { return null; }
}
