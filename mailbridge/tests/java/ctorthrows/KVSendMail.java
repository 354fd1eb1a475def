// A mail sending class whose constructor and field initialiser would fail:
// the bridge makes its object without running either.
public class KVSendMail {
    private final String ready = fail();
    public KVSendMail() { throw new IllegalStateException("constructor ran"); }
    private static String fail() { throw new IllegalStateException("initialiser ran"); }
    public String SendMail(String hostname, String sender, String toAddress, String subject,
                           String replyTo, String message, String fileName, String charset,
                           String headerEncode, String addHtmlPart, String authType,
                           String authUser, String authPassword) {
        return "sent without construction, ready=" + ready;
    }
}
